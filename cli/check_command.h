// tarvelin-check: reads decks the way Modtran 4 reads them and reports what
// Modtran will make of them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tarvelin {

// Runs the command with its arguments (the program name left out); returns
// the exit status: 0 when every deck is read through Card 5 without an
// error, 1 when one is not, 2 for a usage error or a deck that cannot be
// opened or read.
int runCheckCommand(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err);

}  // namespace tarvelin
