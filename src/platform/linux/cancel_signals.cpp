#include "platform/cancel_signals.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

namespace pyrelite {

namespace {

std::atomic<bool> g_cancel_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

// 128 + SIGINT, the status of a cancelled run, whichever signal asked.
constexpr int cancelled_status = 130;

extern "C" void on_cancel_signal(int) {
    // The second request quits at once, without the tiles in progress and without recording anything.
    if (g_cancel_requested.exchange(true)) _exit(cancelled_status);
}

}  // namespace

void install_cancel_handlers() {
    struct sigaction action {};
    action.sa_handler = on_cancel_signal;
    sigemptyset(&action.sa_mask);
    // SIGHUP: the terminal was closed. Ending the run in an orderly way beats being killed mid-write.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool cancel_was_requested() { return g_cancel_requested.load(); }

}  // namespace pyrelite
