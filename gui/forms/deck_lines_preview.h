// The deck lines a form would write if confirmed now, and how Modtran 4
// reads them, shown under the form's controls as the user types: a column
// ruler with the focused field's columns, the lines, and their reading in the
// words of tarvelin-check.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/reading/deck_reader.h"

class QLabel;
class QPlainTextEdit;

namespace tarvelin {

// What a form writes from its record, and what Modtran 4 reads it as.
struct FormDeckLines {
    std::vector<std::string> lines;     // in the deck's encoding, without line ends
    std::vector<CardToRead> cards;      // in the order Modtran 4 reads them
    std::vector<EarlierValue> earlier;  // values of earlier cards they need
    std::vector<std::string> notes;     // lines that come from elsewhere, said in words

    // A line as the cards' line functions give it, its line end taken off.
    void addLine(std::string_view line);
    void addCard(std::string card, bool whenItsConditionHolds = false);
};

// Lines each read as a card of its own: {{card4Line(record), "4"}}.
FormDeckLines cardLines(std::initializer_list<std::pair<std::string, std::string>> linesAndCards);

// The card field a control writes: "4", "V1".
struct DeckField {
    std::string card;
    std::string field;
};

// A control whose text cannot be read yet: the lines hold its stored value.
struct UnreadableText {
    QString label;  // the control's name, "FWHM:"
    std::optional<DeckField> field;
    QString text;    // as typed
    QString reason;  // "is not a number between 1 and 200"
};

struct FormLinesReading {
    FormDeckLines lines;
    std::vector<UnreadableText> unreadable;
    DeckReading reading;
};

// The lines joined for the reader, each with its line end.
std::string linesText(const std::vector<std::string>& lines);

// The mark of an error (red) or a warning (yellow), here and in the check window.
QColor problemColour(Severity severity);

// Whether the forms show their deck lines: remembered in the user's settings.
// The first call reads the settings; later calls answer as last read or set.
bool deckLinesShown();
// Reads the settings again (a main window opening).
bool readDeckLinesShown();
void rememberDeckLinesShown(bool shown);

class DeckLinesPreview : public QWidget {
    Q_OBJECT
  public:
    explicit DeckLinesPreview(QWidget* parent = nullptr);

    // Shows the lines and their reading; `focused` is the card field of the
    // control with the focus, marked across its columns.
    void showReading(const FormDeckLines& lines, const std::vector<UnreadableText>& unreadable,
                     const DeckReading& reading, const std::optional<DeckField>& focused);

  private:
    QLabel* ruler_;
    QLabel* field_;
    QPlainTextEdit* lines_;
    QPlainTextEdit* reading_;
    int lineRows_ = 1;
};

}  // namespace tarvelin
