// tarvelin-run: Modtran on many decks at once (no Qt, for the machines where
// Modtran runs).
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/run_command.h"

#ifdef _WIN32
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

// Ctrl+C and SIGTERM (a cluster's time limit) stop the running Modtrans;
// a write to a pipe whose reader has gone fails instead of ending the
// program unheard.
void handleSignals() {
#ifdef _WIN32
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
#else
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a waiting call answers at once
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    handleSignals();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    tarvelin::RunCommandContext context;
    context.out = &std::cout;
    context.err = &std::cerr;
    context.errIsTerminal = isatty(fileno(stderr)) != 0;
    context.stop = &stopSignal;
    return tarvelin::runRunCommand(arguments, context);
}
