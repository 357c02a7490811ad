// tarvelin-check: the command-line deck checker (no Qt, for machines where
// Modtran runs without a display).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/check_command.h"
#include "cli/standard_output.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    // A deck read from standard input gets the bytes a file would give.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    tarvelin::ignoreBrokenPipes();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    tarvelin::StandardOutput standardOutput(stdout);
    std::ostream out(&standardOutput);
    const int status = tarvelin::runCheckCommand(arguments, stdin, out, std::cerr);
    out.flush();
    if (standardOutput.errorNumber() != 0) {
        // Output that did not arrive is no verdict.
        std::cerr << "tarvelin-check: Cannot write to standard output: "
                  << std::strerror(standardOutput.errorNumber()) << '\n';
        return 2;
    }
    return status;
}
