#include "gui/main_window/run_deck_from_main_form.h"

#include <QMessageBox>

#include "core/deck/deck_run.h"
#include "gui/main_window/main_form.h"

namespace tarvelin {

bool runDeckFromMainForm(MainForm& form, const std::filesystem::path& deckPath) {
    DeckFile deck(deckPath);
    form.hideRunVerdict();
    auto reportFailure = [&](const QString& consequence) {
        // No finished deck stands in the folder now.
        form.setOkEnabled(false);
        QMessageBox::critical(
            &form, form.windowTitle(),
            (deck.problem() ? fileProblemText(*deck.problem()) + '\n' : QString()) + consequence);
        return false;
    };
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
    return true;
}

}  // namespace tarvelin
