// Opening a deck into the forms, up to the moment the forms show it: the
// deck is read in a thread of its own (a reading that takes long shows its
// progress and can be cancelled), a deck that cannot be opened is reported,
// and what the forms cannot show as the deck has it is listed for the user
// to open it anyway or not. Nothing changes before the user opens it.
#pragma once

#include <QDialog>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/deck/opened_deck.h"

class QTreeWidget;

namespace tarvelin {

// The list of what the forms cannot show: line, card, field, value, why;
// "Open" is the default button, "Cancel" keeps everything as it was.
class DeckNotesDialog : public QDialog {
    Q_OBJECT
  public:
    DeckNotesDialog(const std::filesystem::path& deck, const std::vector<DeckNote>& notes,
                    QWidget* parent = nullptr);

    QTreeWidget* list() const { return list_; }

  private:
    QTreeWidget* list_;
};

// A reading that takes longer shows its progress and "Cancel". Tests that
// watch the progress of a reading well under a second set it lower.
inline int deckOpeningProgressDelayMs = 500;

// The deck as the forms are to show it, or nothing: it could not be opened
// (said in a message), the reading was cancelled, or the user chose not to
// open it.
std::optional<OpenedDeck> openDeckForForms(QWidget& window, const std::filesystem::path& deck);

// Adds a note for each text of the deck that the text fields cannot show as
// it stands (bytes the system's encoding has no character for), in line order.
void noteTextsTheFormsChange(OpenedDeck& deck);

}  // namespace tarvelin
