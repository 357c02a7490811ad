// A deck opened into the forms: read the way Modtran 4 reads it, its values
// turned into the card records the forms show, and every place where the
// deck that a run writes back would differ from it listed, never silently
// changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cards/albedo_file_record.h"
#include "core/cards/brdf_point_record.h"
#include "core/cards/card1_record.h"
#include "core/cards/card1a_record.h"
#include "core/cards/card2_record.h"
#include "core/cards/card2c_record.h"
#include "core/cards/card3_record.h"
#include "core/cards/card4_record.h"
#include "core/cards/card5_record.h"
#include "core/cards/surface_record.h"
#include "core/reading/deck_reading.h"
#include "core/text/text_file.h"

namespace tarvelin {

// Something the forms cannot show as the deck has it, or where Modtran 4
// stops or likely reads other than meant.
struct DeckNote {
    int line = 0;       // 0: about no one line
    std::string card;   // "Card 2", "Card 4B3 (surface 1, point 2 of 3)"
    std::string field;  // "IHAZE"; empty when about a whole card or line
    std::string value;  // what the deck holds there, printable
    std::string why;    // what the forms make of it
};

// A text of the deck that a form shows in a text field, as the deck has it.
struct DeckText {
    int line = 0;
    std::string card;
    std::string field;
    std::string text;
};

// The records hold what each form shows and stores when it opens with them,
// so that confirming every form writes exactly the lines the notes describe.
// A card the deck lacks (or that Modtran 4 does not reach) has no record: its
// form opens with its usual initial values.
struct OpenedDeck {
    Card1Record card1;
    std::optional<Card1ARecord> card1A;
    std::optional<std::string> filterFile;  // Card 1A3, as the deck has the line
    std::optional<Card2Record> card2;
    std::optional<Card2CRecord> card2C;  // with the deck's Card 2C1 lines
    std::optional<Card3Record> card3;
    std::optional<Card3ARecord> card3A;
    std::optional<Card4Record> card4;
    std::optional<SurfaceRecord> surface;
    std::vector<BrdfPointRecord> brdfPoints;  // the first surface's Card 4B3 lines
    std::optional<AlbedoFileRecord> albedoFile;
    std::optional<Card5Record> card5;

    // In the order of the deck's lines; those about no one line last.
    std::vector<DeckNote> notes;
    // The texts above that the forms show in text fields (whose encoding the
    // forms decide).
    std::vector<DeckText> texts;
    DeckVerdict verdict;
};

// At most this many notes are kept; one more says how many were left out.
inline constexpr std::size_t mostDeckNotes = 1000;

// Called now and then with the bytes read so far and the deck's size;
// returning false stops the opening.
using DeckOpenProgress = std::function<bool(std::uintmax_t bytesRead, std::uintmax_t size)>;

// Any bytes as a deck. Nothing when the progress stopped it.
std::optional<OpenedDeck> openDeck(std::string_view bytes, const DeckOpenProgress& progress = {});

// Larger decks are refused: no deck of Tarvelin's comes near.
inline constexpr std::uintmax_t largestOpenedDeck = 16 * 1024 * 1024;

struct DeckFileOpening {
    // Set when the file cannot be opened as a deck: missing, not a regular
    // file, larger than largestOpenedDeck, empty, or binary (a NUL byte).
    std::optional<FileProblem> problem;
    std::optional<OpenedDeck> deck;  // none with a problem, or when stopped
    bool stopped = false;
};

// Reads the whole file (in binary: CR LF and LF both end a line) and opens it.
DeckFileOpening openDeckFile(const std::filesystem::path& path,
                             const DeckOpenProgress& progress = {});

}  // namespace tarvelin
