/*
 * Writes the deck at the given path from the main form's stored fields and Card 1 choices, asking
 * questions through the form's prompter. A file that cannot be opened or a write that fails is
 * shown in a message box titled like the form and returns false.
 */
#include "main_window/deck_run_ui.h"

#include <QMessageBox>

#include "deck/deck_run.h"
#include "main_window/main_form.h"

namespace tarvelin {

bool runDeckFromMainForm(MainForm& form, const std::filesystem::path& deckPath) {
    DeckFile deck(deckPath);
    if (!deck.open()) {
        QMessageBox::critical(&form, form.windowTitle(),
                              QString::fromLocal8Bit(deck.error().c_str()) +
                                  QStringLiteral("\nNo deck was written."));
        return false;
    }
    // A value that cannot be stored is reported; the run goes on with the
    // values stored before.
    form.showStoredValues();
    form.storeFields();

    const auto prompter = form.makePrompter();
    if (!writeDeck(deck, card1RecordFrom(form.card1Choices()), *prompter)) {
        QMessageBox::critical(&form, form.windowTitle(),
                              QString::fromLocal8Bit(deck.error().c_str()) +
                                  QStringLiteral("\nThe deck is incomplete."));
        return false;
    }
    // Reached only after writeDeck succeeded; both failure paths return before the OK button is
    // enabled.
    form.enableOk();
    return true;
}

}  // namespace tarvelin
