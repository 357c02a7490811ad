// Reading a deck card by card the way Modtran 4 reads it (the table of
// deck_cards.h), from a file, a stream or bytes in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "core/reading/deck_reading.h"
#include "core/text/text_file.h"

namespace tarvelin {

// Reads line by line, keeping only what a card needs, and stops at the first
// error. Time is linear in what is read; memory does not grow with the
// length of a line or of the file (only with the size of one card).
DeckVerdict readDeck(std::streambuf& input, DeckReadSink& sink);
// A deck held in memory, any bytes (the entry for fuzzing).
DeckVerdict readDeck(std::string_view bytes, DeckReadSink& sink);
// Everything collected, for small decks.
DeckReading readDeck(std::string_view bytes);

// One card of a form's lines, as the table names it ("1A1").
struct CardToRead {
    std::string card;
    // Read only when the table's condition holds on the values read before
    // (Card 1A1 after a Card 1A whose LSUNFL is T); else read as it stands.
    bool whenItsConditionHolds = false;
    bool alternate = false;  // the card's alternate form (Card 3 under IEMSCT 3)
};

// A value of an earlier card that a card needs (CBRDF for Card 4B3's count).
struct EarlierValue {
    CardPlace place;  // the card it comes from
    ReadField field;
};

// A form's lines read as the cards it writes, in their order, each with its
// card's format whatever the earlier cards of a deck would decide.
// Lines left over after the cards are a warning: in a deck Modtran 4 reads
// them as the cards that follow. Throws std::invalid_argument for a card the
// table does not hold.
DeckReading readCardLines(std::string_view lines, const std::vector<CardToRead>& cards,
                          const std::vector<EarlierValue>& earlier = {});

struct DeckFileResult {
    // Set when the file could not be opened or read; the verdict then covers
    // what was read before.
    std::optional<FileProblem> problem;
    DeckVerdict verdict;
    // The progress stopped the reading: the sink was told what was read
    // before the stop and nothing after it, and there is no verdict.
    bool stopped = false;
};

// Called from the reading's own thread after each block read, with the bytes
// read so far and the file's size when it was opened; returning false stops
// the reading at once.
using DeckReadProgress = std::function<bool(std::uintmax_t bytesRead, std::uintmax_t fileSize)>;

DeckFileResult readDeckFile(const std::filesystem::path& path, DeckReadSink& sink,
                            const DeckReadProgress& progress = {});
// A file that is already open (standard input), read to its end and left
// open; `name` stands for it in a problem (also when `file` is null).
DeckFileResult readDeckFile(std::FILE* file, const std::filesystem::path& name, DeckReadSink& sink,
                            const DeckReadProgress& progress = {});

}  // namespace tarvelin
