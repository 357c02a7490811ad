// tarvelin-results: says what Modtran's result files hold and writes their
// tables as CSV or JSON, cut by the columns Modtran wrote them in.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace tarvelin {

inline constexpr int resultsExitWhole = 0;       // every file read, every run whole
inline constexpr int resultsExitRunFailed = 1;   // errors in tape6, a table cut short or empty
inline constexpr int resultsExitUnreadable = 2;  // bad usage, a file that cannot be read

// Runs the command with its arguments (the program name left out), reading
// the file "-" from `input`; returns the exit status. Once `out` has failed
// nothing more is read; saying why is left to the caller, which knows what
// `out` writes to.
int runResultsCommand(const std::vector<std::string>& arguments, std::FILE* input,
                      std::ostream& out, std::ostream& err);

}  // namespace tarvelin
