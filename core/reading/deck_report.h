// The reading of a deck as text and as JSON, for tarvelin-check and the
// check window: compiler-style problem lines, the card listing, the verdict.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "core/reading/deck_reading.h"

namespace tarvelin {

// "Card 2C1 (level 2 of 3)", "Card 3 (alternate form)".
std::string cardTitle(const CardPlace& place);

// "V1 (F10.0, columns 1-10)", "WVSURF (list-directed, column 3)".
std::string fieldTitle(const std::string& name, const std::string& edit, int firstColumn,
                       int lastColumn);

// FILE:LINE:COLUMN: error: Card 2, IHAZE (I3, columns 3-5): "288": ...
std::string problemLine(const std::string& file, const Problem& problem);
// The same without the place and severity: Card 2, IHAZE (I3, columns 3-5): "288": ...
std::string problemText(const Problem& problem);

// FILE:LINE: Card 1: MODTRN="T" SPEED="S" MODEL=6 ... (FILE:4-5: for several lines).
std::string cardLine(const std::string& file, const CardRead& card);

// "tape5: Modtran 4 reads 6 cards, through Card 5", or where it stops.
std::string verdictLine(const std::string& file, const DeckVerdict& verdict);
// The same without the file: "Modtran 4 reads 6 cards, through Card 5".
std::string verdictText(const DeckVerdict& verdict);

// What a reading of a form's lines (readCardLines) comes to:
// "Modtran 4 reads Card 1A and Card 1A1 (1 warning)", or where it stops.
std::string cardLinesVerdict(const DeckReading& reading);

// Writes the JSON document of tarvelin-check, one deck after another, as the
// reading goes: {"decks": [{"file", "cards", "problems", "verdict"}], "exitStatus"}.
// Problems are kept for the end of their deck, at most `problemLimit` of them.
class JsonReport : public DeckReadSink {
  public:
    explicit JsonReport(std::ostream& out, std::size_t problemLimit = 10000);

    void beginDeck(const std::string& file);
    void card(const CardRead& card) override;
    void problem(const Problem& problem) override;
    // `error`: the deck could not be opened or read (empty when it could).
    void endDeck(const DeckVerdict& verdict, const std::string& error);
    void end(int exitStatus);

  private:
    std::ostream& out_;
    std::size_t problemLimit_;
    bool firstDeck_ = true;
    bool firstCard_ = true;
    std::vector<Problem> problems_;
    std::size_t problemsNotListed_ = 0;
    std::string file_;
};

}  // namespace tarvelin
