// tarvelin-deck: writes a deck, a sweep or a table of decks from a template,
// setting fields by name, each deck read back the way Modtran 4 reads it.
#pragma once

#include <csignal>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace tarvelin {

inline constexpr int deckExitWritten = 0;   // every deck written and read cleanly
inline constexpr int deckExitProblems = 1;  // some deck has problems (listed)
inline constexpr int deckExitTrouble = 2;   // bad usage, unreadable template, unwritable folder
inline constexpr int deckExitInterrupted = 130;  // stopped by Ctrl+C, as shells count it

// Where the command runs: `input` for a template "-", `out` for "-o -" and
// --help, `err` for problems and progress.
struct DeckCommandContext {
    std::FILE* input = stdin;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
    bool errIsTerminal = false;  // progress as a bar rather than plain lines
    // Set (by a signal handler) to stop a run between two decks.
    const volatile std::sig_atomic_t* stop = nullptr;
};

// Runs the command with its arguments (the program name left out); returns
// the exit status.
int runDeckCommand(const std::vector<std::string>& arguments, const DeckCommandContext& context);

}  // namespace tarvelin
