// Reading a deck card by card the way Modtran 4 reads it (the table of
// deck_cards.h), from a file, a stream or bytes in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>

#include "core/reading/deck_reading.h"

namespace tarvelin {

// Reads line by line, keeping only what a card needs, and stops at the first
// error. Time is linear in what is read; memory does not grow with the
// length of a line or of the file (only with the size of one card).
DeckVerdict readDeck(std::streambuf& input, DeckReadSink& sink);
DeckVerdict readDeck(std::istream& input, DeckReadSink& sink);
// A deck held in memory, any bytes (the entry for fuzzing).
DeckVerdict readDeck(std::string_view bytes, DeckReadSink& sink);
// Everything collected, for small decks.
DeckReading readDeck(std::string_view bytes);

struct DeckFileResult {
    // Non-empty when the file could not be opened or read, naming the file
    // and the reason; the verdict then covers what was read before. Only a
    // regular file is opened: a named pipe or a device would wait for input
    // or never end.
    std::string error;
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

}  // namespace tarvelin
