// tarvelin-run: Modtran on many decks at once (no Qt, for the machines where
// Modtran runs).
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/file_output.h"
#include "cli/run_command.h"
#include "cli/stop_signals.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
    volatile std::sig_atomic_t* stop = tarvelin::stopOnSignals();
    tarvelin::ignoreBrokenPipes();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    tarvelin::FileOutput standardOutput(stdout);
    std::ostream out(&standardOutput);
    tarvelin::RunCommandContext context;
    context.out = &out;
    context.err = &std::cerr;
    context.errIsTerminal = isatty(fileno(stderr)) != 0;
    context.stop = stop;
    const int status = tarvelin::runRunCommand(arguments, context);
    out.flush();
    if (standardOutput.errorNumber() != 0) {
        std::cerr << "tarvelin-run: Cannot write to standard output: "
                  << std::strerror(standardOutput.errorNumber()) << '\n';
        return 2;
    }
    return status;
}
