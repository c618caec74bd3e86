/*
 * Asks isatty about the descriptor of standard output or standard error.
 */
#include "platform/terminal.h"

#include <unistd.h>

namespace pyrelite {

bool is_terminal(StandardStream stream) {
    return ::isatty(stream == StandardStream::output ? STDOUT_FILENO : STDERR_FILENO) != 0;
}

}  // namespace pyrelite
