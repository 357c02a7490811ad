// tarvelin-run: runs Modtran on decks, each in its own run folder, several
// at once, listing each run in runs.csv as it ends.
#pragma once

#include <csignal>
#include <ostream>
#include <string>
#include <vector>

namespace tarvelin {

inline constexpr int runExitAllOk = 0;       // every run succeeded (or had before)
inline constexpr int runExitSomeFailed = 1;  // some run failed, timed out or could not start
inline constexpr int runExitTrouble = 2;     // bad usage, no Modtran, runs.csv not writable
// Stopped by a signal: 128 + its number (130 for Ctrl+C, 143 for SIGTERM).
inline constexpr int runExitInterrupted = 128 + SIGINT;

struct RunCommandContext {
    std::ostream* out = nullptr;  // --help, --version
    std::ostream* err = nullptr;  // progress and problems
    bool errIsTerminal = false;   // progress as a line redrawn rather than lines
    // Set (by a signal handler) to the number of the signal that stops the
    // runs: those running are stopped, no other starts.
    const volatile std::sig_atomic_t* stop = nullptr;
};

// Runs the command with its arguments (the program name left out); returns
// the exit status.
int runRunCommand(const std::vector<std::string>& arguments, const RunCommandContext& context);

}  // namespace tarvelin
