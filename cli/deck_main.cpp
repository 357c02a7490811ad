// tarvelin-deck: many decks from one template (no Qt, for the machines where
// Modtran runs).
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/deck_command.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int) {
    stopRequested = 1;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Deck bytes in and out as they are: no line ends translated.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::signal(SIGINT, requestStop);
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    tarvelin::DeckCommandContext context;
    context.out = &std::cout;
    context.err = &std::cerr;
    context.errIsTerminal = isatty(fileno(stderr)) != 0;
    context.stop = &stopRequested;
    return tarvelin::runDeckCommand(arguments, context);
}
