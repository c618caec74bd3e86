// The user's request to stop, from outside the program: Ctrl-C, SIGTERM and SIGHUP (the terminal was
// closed) on Linux; Ctrl-C, Ctrl-Break and closing the console on Windows. The handler only raises a
// flag, which whoever runs the benchmark polls and turns into a cancel, the way the window's Cancel
// button does.
#pragma once

namespace pyrelite {

// Installs the handlers. A second request while the first is being handled ends the process at
// once, for a user who does not want to wait for the tiles in progress.
void install_cancel_handlers();

bool cancel_was_requested();

}  // namespace pyrelite
