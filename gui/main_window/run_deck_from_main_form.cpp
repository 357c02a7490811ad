#include "gui/main_window/run_deck_from_main_form.h"

#include <QMessageBox>

#include "core/deck/deck_run.h"
#include "core/deck/kept_deck.h"
#include "gui/main_window/main_form.h"

namespace tarvelin {

namespace {

QString keptText(const std::filesystem::path& deckPath, const KeptDeck& kept) {
    const auto whole = [](const std::filesystem::path& path) {
        std::error_code ignored;
        const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
        return textFromPath(absolute.empty() ? path : absolute);
    };
    return QStringLiteral("The deck that stood in \"%1\" before this run is kept as \"%2\".")
        .arg(whole(deckPath), whole(*kept.copy));
}

}  // namespace

bool runDeckFromMainForm(MainForm& form, const std::filesystem::path& deckPath) {
    DeckFile deck(deckPath);
    form.hideRunVerdict();
    KeptDeck kept;
    auto reportFailure = [&](const QString& consequence) {
        // No finished deck stands in the folder now.
        form.setOkEnabled(false);
        const QString keptLine = kept.copy ? '\n' + keptText(deckPath, kept) : QString();
        QMessageBox::critical(
            &form, form.windowTitle(),
            (deck.problem() ? fileProblemText(*deck.problem()) + '\n' : QString()) + consequence +
                keptLine);
        return false;
    };
    // A run after a deck was opened writes the deck anew: what stands in
    // tape5 (the opened deck itself, maybe) is kept first.
    if (form.hasOpenedDeck()) {
        kept = keepDeck(deckPath, form.openedDeckPath());
        if (kept.problem) {
            form.setOkEnabled(false);
            QMessageBox::critical(&form, form.windowTitle(),
                                  fileProblemText(*kept.problem) +
                                      QStringLiteral("\nNo deck was written; \"%1\" is as it was.")
                                          .arg(textFromPath(deckPath)));
            return false;
        }
    }
    if (!deck.open()) {
        return reportFailure(QStringLiteral("No deck was written."));
    }
    // A value that cannot be stored is reported; the run goes on with the
    // values stored before.
    form.showStoredValues();
    form.storeFields();
    form.storeChoices();

    const auto prompter = form.makePrompter();
    if (!writeDeck(deck, form.record(), *prompter)) {
        return reportFailure(QStringLiteral("The deck is incomplete."));
    }
    form.setOkEnabled(true);
    form.showRunVerdict();
    if (kept.copy) {
        QMessageBox::information(&form, form.windowTitle(), keptText(deckPath, kept));
    }
    return true;
}

}  // namespace tarvelin
