/*
 * Chooses the file that runs are recorded in from the executable's path, and says which kind of
 * place it is. history_location decides, using an install marker and a test of whether the folder
 * can be written to; the other functions build the candidate paths, apply the decision to the
 * running program or put it in words. No result is kept here, so a later call can answer
 * differently once the marker or the folder has changed.
 */
#include "history/history_path.h"

#include <filesystem>
#include <system_error>

#include "platform/program_paths.h"
#include "platform/utf8_path.h"

namespace pyrelite {
namespace {

// '/' on Linux, '\' on Windows: the path is shown to the user and should read as the system writes it.
constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);

std::string directory_of_executable(const std::string& exe_path) {
    const std::size_t last = exe_path.find_last_of("/\\");
    return last == std::string::npos ? "." : exe_path.substr(0, last);
}

}  // namespace

std::string history_path_for_executable(const std::string& exe_path) {
    return directory_of_executable(exe_path) + separator + "history.json";
}

std::string user_data_history_path() {
    const std::string directory = user_data_directory();
    // An empty result must stay empty: history_location takes it as the signal to fall back, and
    // an appended separator would turn it into a file in the root folder.
    return directory.empty() ? std::string() : directory + separator + "history.json";
}

std::string install_marker_path(const std::string& exe_path) {
    // The build system names the marker relative to the folder that the programs are installed in.
    const std::filesystem::path marker = path_from_utf8(directory_of_executable(exe_path)) /
                                         std::filesystem::path(PYRELITE_INSTALL_MARKER).make_preferred();
    return utf8_from_path(marker);
}

bool is_installed_copy(const std::string& exe_path) {
    if (exe_path.empty()) return false;  // the system could not say where the program is
    // With an error code the test does not throw; a marker that cannot be examined counts as
    // absent.
    std::error_code error;
    return std::filesystem::is_regular_file(path_from_utf8(install_marker_path(exe_path)), error);
}

HistoryLocation history_location(const std::string& exe_path) {
    const std::string beside_executable = history_path_for_executable(exe_path);
    HistoryPlace place = HistoryPlace::beside_program;
    // The marker is tested first, so an installed copy uses the data folder even when its own
    // folder is writable.
    if (is_installed_copy(exe_path)) {
        place = HistoryPlace::installed_copy;
    } else if (!directory_is_writable(directory_of_executable(exe_path))) {
        place = HistoryPlace::folder_not_writable;
    }
    const std::string in_user_data = user_data_history_path();
    // The fallback also resets the place, so the result tells where the file is, not what was
    // found about the copy.
    if (place == HistoryPlace::beside_program || in_user_data.empty()) {
        return {beside_executable, HistoryPlace::beside_program, {}};
    }
    std::error_code error;
    const bool left_beside = std::filesystem::exists(path_from_utf8(beside_executable), error);
    return {in_user_data, place, left_beside ? beside_executable : std::string()};
}

HistoryLocation default_history_location() {
    return history_location(executable_path());
}

std::string default_history_path() {
    return default_history_location().path;
}

std::string_view describe(HistoryPlace place) {
    switch (place) {
    case HistoryPlace::beside_program:
        return "beside the program";
    case HistoryPlace::installed_copy:
        return "in the user's data folder, as an installed copy";
    case HistoryPlace::folder_not_writable:
        return "in the user's data folder, as the program's folder is not writable";
    }
    return "";
}

}  // namespace pyrelite
