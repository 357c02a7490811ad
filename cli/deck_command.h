// tarvelin-deck: writes a deck, a sweep or a table of decks from a template,
// setting fields by name, each deck read back the way Modtran 4 reads it.
#pragma once

#include <csignal>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvelin {

inline constexpr int deckExitWritten = 0;   // every deck written and read cleanly
inline constexpr int deckExitProblems = 1;  // some deck has problems (listed)
inline constexpr int deckExitTrouble = 2;   // bad usage, unreadable template, unwritable folder
// Stopped by a signal: 128 + its number, as shells count it (130 for Ctrl+C,
// 143 for SIGTERM).
inline constexpr int deckExitInterrupted = 128 + SIGINT;

// Where the command runs: `input` for a template or a table "-", `out` for
// "-o -" and --help, `err` for problems and progress.
struct DeckCommandContext {
    std::FILE* input = stdin;
    std::ostream* out = nullptr;
    // Why the last write to `out` failed, where the caller knows (0: not known).
    std::function<int()> outError;
    std::ostream* err = nullptr;
    bool errIsTerminal = false;  // progress as a bar rather than plain lines
    // Set (by a signal handler) to the number of the signal that stops the run
    // between two decks, or before the first.
    const volatile std::sig_atomic_t* stop = nullptr;
};

// Runs the command with its arguments (the program name left out); returns
// the exit status.
int runDeckCommand(const std::vector<std::string>& arguments, const DeckCommandContext& context);

}  // namespace tarvelin
