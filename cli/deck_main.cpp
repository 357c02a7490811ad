// tarvelin-deck: many decks from one template (no Qt, for the machines where
// Modtran runs).
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/deck_command.h"
#include "cli/file_output.h"
#include "cli/stop_signals.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    // Deck bytes in and out as they are: no line ends translated.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    volatile std::sig_atomic_t* stop = tarvelin::stopOnSignals();
    tarvelin::ignoreBrokenPipes();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    tarvelin::FileOutput standardOutput(stdout);
    std::ostream out(&standardOutput);
    tarvelin::DeckCommandContext context;
    context.out = &out;
    context.outError = [&standardOutput] { return standardOutput.errorNumber(); };
    context.err = &std::cerr;
    context.errIsTerminal = isatty(fileno(stderr)) != 0;
    context.stop = stop;
    return tarvelin::runDeckCommand(arguments, context);
}
