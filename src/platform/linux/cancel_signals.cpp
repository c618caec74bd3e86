#include "platform/cancel_signals.h"

#include <atomic>
#include <csignal>

namespace pyrelite {

namespace {

std::atomic<bool> g_cancel_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void on_cancel_signal(int) { g_cancel_requested.store(true); }

}  // namespace

void install_cancel_handlers() {
    struct sigaction action {};
    action.sa_handler = on_cancel_signal;
    action.sa_flags = SA_RESETHAND;  // the next signal is not caught
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool cancel_was_requested() { return g_cancel_requested.load(); }

}  // namespace pyrelite
