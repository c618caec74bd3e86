// Where history.json lives: beside the executable, so that a copied program folder carries its
// results along, unless that folder is not writable (an installed program); then in the user's data
// directory, where every save can succeed.
#pragma once

#include <string>

namespace pyrelite {

// The directory of `exe_path` (everything before its last '/' or '\\'; "." when it has neither)
// followed by the system's separator ('/' on Linux, '\\' on Windows) and "history.json".
std::string history_path_for_executable(const std::string& exe_path);

// history.json in the program's folder among the user's data: "$XDG_DATA_HOME/pyrelite/history.json",
// or "~/.local/share/pyrelite/history.json" when XDG_DATA_HOME is unset, empty or relative, on
// Linux; "%LOCALAPPDATA%\Pyrelite\history.json" on Windows. Empty when no such folder is known.
std::string user_data_history_path();

// history_path_for_executable(exe_path) when that directory is writable, else
// user_data_history_path() (falling back to the executable's directory when that is empty).
std::string writable_history_path(const std::string& exe_path);

// writable_history_path() for the running executable. The window and the runner both use it, so
// that they share one file.
std::string default_history_path();

}  // namespace pyrelite
