// Ctrl+C and SIGTERM (a cluster's time limit) for the command-line programs
// that run long: each only sets a flag that the run looks at between two
// steps. A read that waits (a template from a terminal) is interrupted rather
// than taken up again, so that it answers too.
#pragma once

#include <csignal>

namespace tarvelin {

namespace detail {
inline volatile std::sig_atomic_t stopSignal = 0;
extern "C" inline void requestStop(int signal) {
    stopSignal = signal;
}
}  // namespace detail

// Installs the handlers; the flag they set, 0 until a signal came.
inline volatile std::sig_atomic_t* stopOnSignals() {
#ifdef _WIN32
    std::signal(SIGINT, detail::requestStop);
    std::signal(SIGTERM, detail::requestStop);
#else
    struct sigaction action {};
    action.sa_handler = detail::requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
    return &detail::stopSignal;
}

}  // namespace tarvelin
