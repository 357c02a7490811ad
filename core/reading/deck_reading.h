// What reading a deck the way Modtran 4 does yields: the cards read, each
// with its lines and fields, the problems found, and the verdict.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvelin {

enum class FieldType { integer, real, logical, text };

// A field's value; empty (std::monostate) when a list-directed card left the
// item unchanged ("not set by this card"). A real holds the value of
// Modtran's 4-byte real: Infinity past the largest, 0 below the smallest.
using FieldValue = std::variant<std::monostate, std::int64_t, double, bool, std::string>;

// 6, 0.288, T, "text" (quoted with escapes), NaN, Infinity, -Infinity, or
// "(not set by this card)". A real is shown as the shortest text that reads
// back as the same 4-byte real.
std::string shownValue(const FieldValue& value);

struct ReadField {
    std::string name;  // as the manual names it: "IHAZE", "WMOL(4)", "F(2,3)"
    FieldType type = FieldType::text;
    std::string edit;  // its edit descriptor, "I3", "F8.3", "A80", or "*" (list-directed)
    int line = 0;
    int firstColumn = 0;
    int lastColumn = 0;
    std::string
        text;  // the columns as they stand on the line (the padding of a short line not included)
    FieldValue value;
};

// Which card: its name, whether it is the alternate form, and where it
// stands in repeated cards ("level 2 of 3", "surface 1, point 2 of 4").
struct CardPlace {
    std::string card;
    bool alternate = false;
    std::string repeat;
};

struct CardRead {
    CardPlace place;
    int firstLine = 0;  // 0 when the file ended before the card's first line
    int lastLine = 0;
    bool complete = false;  // false for the card whose read stopped
    std::vector<ReadField> fields;
};

enum class Severity { error, warning };

enum class ProblemKind {
    // Errors: Modtran stops (or the rest cannot be checked).
    unreadableField,           // a character an I, F, E or L field cannot take
    blankLogical,              // an all-blank L field
    endOfFile,                 // the file ends before Card 5
    unknownBrdfModel,          // the Card 4B3 count depends on a model not known here
    phaseFunctionsNotChecked,  // NWLF > 0
    countNotSet,               // a count that no card has set
    carriageReturn,            // a lone CR in the columns a card reads: lines misaligned
    // Warnings: Modtran reads it, but likely not as meant.
    impliedDecimals,
    blanksAsZeros,
    ignoredText,
    compilerDependent,
    linesAfterCard5,
    furtherCardsNotChecked,
};

// The name used in JSON output, "unreadable-field" and so on.
const char* problemKindName(ProblemKind kind);

struct Problem {
    Severity severity = Severity::error;
    ProblemKind kind = ProblemKind::unreadableField;
    int line = 0;
    int firstColumn = 0;  // 0 when about a whole line
    int lastColumn = 0;
    std::optional<CardPlace> card;  // none for lines after Card 5
    std::string field;              // empty when not about one field
    std::string edit;
    std::optional<std::string> text;  // the text in question (shown quoted)
    std::string message;              // what is wrong, after the quoted text
};

struct DeckVerdict {
    bool readThroughCard5 = false;  // Card 5 read and no error
    bool furtherCards = false;      // Card 5 asks for more cards (not checked)
    int cardsRead = 0;              // cards read whole
    int linesRead = 0;              // the last line any card read
    int linesInFile = 0;            // counted only when every card was read
    int warnings = 0;
    std::optional<Problem> stop;  // the error that ended the reading
    std::string nextCard;         // for an end of file: the card that was to be read
};

// Receives the reading as it goes: each card once it has been read (or its
// read stopped), then that card's problems; problems of no card at the end.
class DeckReadSink {
  public:
    virtual ~DeckReadSink() = default;
    virtual void card(const CardRead& card) = 0;
    virtual void problem(const Problem& problem) = 0;
};

// Everything kept, for tests and small decks.
struct DeckReading {
    std::vector<CardRead> cards;
    std::vector<Problem> problems;
    DeckVerdict verdict;

    // The n-th card of that name, or nothing.
    const CardRead* find(std::string_view card, int occurrence = 1) const;
};

class DeckCollector : public DeckReadSink {
  public:
    explicit DeckCollector(DeckReading& reading) : reading_(reading) {}
    void card(const CardRead& card) override { reading_.cards.push_back(card); }
    void problem(const Problem& problem) override { reading_.problems.push_back(problem); }

  private:
    DeckReading& reading_;
};

}  // namespace tarvelin
