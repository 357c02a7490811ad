// tarvelin-check: the command-line deck checker (no Qt, for machines where
// Modtran runs without a display).
#include <iostream>
#include <string>
#include <vector>

#include "cli/check_command.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = tarvelin::runCheckCommand(arguments, std::cout, std::cerr);
    std::cout.flush();
    return std::cout.good() ? status : 2;
}
