#include "history/history_path.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace pyrelite {
namespace {

std::string directory_of_executable(const std::string& exe_path) {
    const std::size_t separator = exe_path.find_last_of("/\\");
    return separator == std::string::npos ? "." : exe_path.substr(0, separator);
}

std::string home_directory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

std::string user_data_directory() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // Relative values are to be ignored: they would depend on the current directory.
    if (data_home != nullptr && data_home[0] == '/') return data_home;
    const std::string home = home_directory();
    return home.empty() ? std::string() : home + "/.local/share";
}

std::string running_executable_path() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // readlink does not terminate the text and truncates silently: a full buffer may be cut short.
        if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::string history_path_for_executable(const std::string& exe_path) {
    return directory_of_executable(exe_path) + "/history.json";
}

std::string user_data_history_path() {
    const std::string directory = user_data_directory();
    return directory.empty() ? std::string() : directory + "/pyrelite/history.json";
}

std::string writable_history_path(const std::string& exe_path) {
    const std::string directory = directory_of_executable(exe_path);
    const std::string beside_executable = history_path_for_executable(exe_path);
    if (::access(directory.empty() ? "/" : directory.c_str(), W_OK | X_OK) == 0) return beside_executable;
    const std::string in_user_data = user_data_history_path();
    return in_user_data.empty() ? beside_executable : in_user_data;
}

std::string default_history_path() {
    return writable_history_path(running_executable_path());
}

}  // namespace pyrelite
