/*
 * Ignores SIGPIPE and SIGXFSZ process-wide, so such writes fail with EPIPE or EFBIG instead of
 * ending the process.
 */
#include "platform/write_signals.h"

#include <csignal>
#include <initializer_list>

namespace pyrelite {

void make_failed_writes_errors() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signal : {SIGPIPE, SIGXFSZ}) sigaction(signal, &ignore, nullptr);
}

}  // namespace pyrelite
