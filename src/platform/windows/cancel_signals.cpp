#include "platform/cancel_signals.h"

#include <windows.h>

#include <atomic>

namespace pyrelite {

namespace {

std::atomic<bool> g_cancel_requested{false};

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            // The second request goes on to the default handler, which ends the process at once.
            return g_cancel_requested.exchange(true) ? FALSE : TRUE;
        case CTRL_CLOSE_EVENT:
            // Windows ends the process as soon as this returns, and at the latest after about five
            // seconds: the wait gives the run time to stop and the program to exit by itself.
            g_cancel_requested.store(true);
            Sleep(4000);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void install_cancel_handlers() {
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool cancel_was_requested() { return g_cancel_requested.load(); }

}  // namespace pyrelite
