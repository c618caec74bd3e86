// Ctrl-C and SIGTERM cancel a run the way the window's Cancel button does: the handler only raises a
// flag, which the runner's polling loop turns into BenchmarkEngine::cancel().
#pragma once

namespace pyrelite {

// Installs the handlers for SIGINT and SIGTERM. A second signal while the first is being handled
// ends the process at once, for a user who does not want to wait for the tiles in progress.
void install_cancel_handlers();

bool cancel_was_requested();

}  // namespace pyrelite
