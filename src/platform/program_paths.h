// Where the program is, and where it may keep the user's files. Paths are UTF-8 text.
#pragma once

#include <string>

namespace pyrelite {

// The full path of the running executable; empty when the system cannot tell.
std::string executable_path();

// Pyrelite's own folder among the user's data, which may not exist yet: "$XDG_DATA_HOME/pyrelite"
// (or "~/.local/share/pyrelite") on Linux, "%LOCALAPPDATA%\Pyrelite" on Windows. Empty when the
// system names no such place.
std::string user_data_directory();

// Whether this user may create files in `directory` (an empty text is the root directory).
bool directory_is_writable(const std::string& directory);

}  // namespace pyrelite
