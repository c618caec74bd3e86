// Where history.json lives. A copy of the program run from its own folder (a build tree, an unpacked
// zip or tarball) keeps it beside itself, so that the folder carries its results along; where that
// folder is not writable, and always for an installed copy (whose folder is shared, like
// /usr/local/bin), it goes to the user's data folder, where every save can succeed.
#pragma once

#include <string>
#include <string_view>

namespace pyrelite {

enum class HistoryPlace {
    beside_program,       // in the executable's folder
    installed_copy,       // in the user's data folder: the program was installed
    folder_not_writable,  // in the user's data folder: the executable's folder is not writable
};

struct HistoryLocation {
    std::string path;  // where runs are recorded
    HistoryPlace place = HistoryPlace::beside_program;
    // A history.json beside the program when runs go elsewhere (its folder is not writable, or the copy
    // is installed): its runs are still shown, before `path`'s, never written. Empty when there is
    // none, or when `path` is that file.
    std::string read_only_path;
};

// The directory of `exe_path` (everything before its last '/' or '\\'; "." when it has neither)
// followed by the system's separator ('/' on Linux, '\\' on Windows) and "history.json".
std::string history_path_for_executable(const std::string& exe_path);

// history.json in the program's folder among the user's data: "$XDG_DATA_HOME/pyrelite/history.json",
// or "~/.local/share/pyrelite/history.json" when XDG_DATA_HOME is unset, empty or relative, on
// Linux; "%LOCALAPPDATA%\Pyrelite\history.json" on Windows. Empty when no such folder is known.
std::string user_data_history_path();

// Where installing puts the marker file that tells an installed copy, for the executable at `exe_path`:
// among the installed data, "../share/pyrelite/installed.txt" from the programs' "bin" folder (as the
// build was configured). Neither a build tree nor an unpacked folder has it.
std::string install_marker_path(const std::string& exe_path);

// Whether the executable at `exe_path` is an installed copy: its install marker is in place.
bool is_installed_copy(const std::string& exe_path);

// The user's data folder for an installed copy or where the executable's directory is not writable,
// else beside the executable. Without a known data folder, beside the executable all the same. A
// history.json left beside the executable then (recorded there by root, or before the folder was
// locked) is the read-only one.
HistoryLocation history_location(const std::string& exe_path);

// history_location() of the running executable. The window and the runner both use it, so that they
// share one file.
HistoryLocation default_history_location();
std::string default_history_path();

// Where the file is, in words for people: "beside the program", "in the user's data folder, as an
// installed copy", ...
std::string_view describe(HistoryPlace place);

}  // namespace pyrelite
