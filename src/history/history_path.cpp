#include "history/history_path.h"

#include <filesystem>

#include "platform/program_paths.h"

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
    return directory.empty() ? std::string() : directory + separator + "history.json";
}

std::string writable_history_path(const std::string& exe_path) {
    const std::string beside_executable = history_path_for_executable(exe_path);
    if (directory_is_writable(directory_of_executable(exe_path))) return beside_executable;
    const std::string in_user_data = user_data_history_path();
    return in_user_data.empty() ? beside_executable : in_user_data;
}

std::string default_history_path() {
    return writable_history_path(executable_path());
}

}  // namespace pyrelite
