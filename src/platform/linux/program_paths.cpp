#include "platform/program_paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace pyrelite {
namespace {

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

std::string data_home() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // Relative values are to be ignored: they would depend on the current directory.
    if (data_home != nullptr && data_home[0] == '/') return data_home;
    const std::string home = home_directory();
    return home.empty() ? std::string() : home + "/.local/share";
}

}  // namespace

std::string executable_path() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // readlink does not terminate the text and truncates silently: a full buffer may be cut short.
        if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::string user_data_directory() {
    const std::string directory = data_home();
    return directory.empty() ? std::string() : directory + "/pyrelite";
}

bool directory_is_writable(const std::string& directory) {
    return ::access(directory.empty() ? "/" : directory.c_str(), W_OK | X_OK) == 0;
}

}  // namespace pyrelite
