// tarvelin-deck: many decks from one template (no Qt, for the machines where
// Modtran runs).
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/deck_command.h"
#include "cli/file_output.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void requestStop(int signal) {
    stopSignal = signal;
}

// Ctrl+C and SIGTERM (a cluster's time limit) stop a run between two decks.
// A read that waits (a template from a terminal) is interrupted rather than
// taken up again, so that it answers too.
void stopOnSignals() {
#ifdef _WIN32
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
#else
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Deck bytes in and out as they are: no line ends translated.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    stopOnSignals();
    tarvelin::ignoreBrokenPipes();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    tarvelin::FileOutput standardOutput(stdout);
    std::ostream out(&standardOutput);
    tarvelin::DeckCommandContext context;
    context.out = &out;
    context.outError = [&standardOutput] { return standardOutput.errorNumber(); };
    context.err = &std::cerr;
    context.errIsTerminal = isatty(fileno(stderr)) != 0;
    context.stop = &stopSignal;
    return tarvelin::runDeckCommand(arguments, context);
}
