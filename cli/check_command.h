// tarvelin-check: reads decks the way Modtran 4 reads them and reports what
// Modtran will make of them.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace tarvelin {

// A deck named "-" is standard input, shown under this name.
inline constexpr const char* standardInputName = "<stdin>";

// Runs the command with its arguments (the program name left out), reading
// the deck "-" from `input`; returns the exit status: 0 when every deck is
// read through Card 5 without an error, 1 when one is not, 2 for a usage
// error, a deck that cannot be opened or read, or `out` failing. Once `out`
// has failed no further deck is read; saying why is left to the caller,
// which knows what `out` writes to.
int runCheckCommand(const std::vector<std::string>& arguments, std::FILE* input, std::ostream& out,
                    std::ostream& err);

}  // namespace tarvelin
