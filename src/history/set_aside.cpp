/*
 * Renames a file to a free, timestamped name beside it, reporting a failed rename through an empty
 * text.
 */
#include "history/set_aside.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/local_time.h"
#include "platform/utf8_path.h"

namespace pyrelite {
namespace {

std::string local_timestamp() {
    // Stays empty when the local time cannot be told; the new name then ends in ".bad-", plus any
    // number.
    char text[32] = "";
    if (const auto local = to_local_time(std::time(nullptr))) {
        std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &*local);
    }
    return text;
}

// Anything at all by that name, a dangling link included, takes it.
bool name_taken(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path_from_utf8(path), error));
}

}  // namespace

std::string set_aside(const std::string& path) {
    const std::string base = path + ".bad-" + local_timestamp();
    for (int number = 1; number <= 100; ++number) {
        const std::string candidate = number == 1 ? base : base + "-" + std::to_string(number);
        // On Linux a rename replaces an existing file, so an earlier set-aside file would be lost
        // without this check.
        if (name_taken(candidate)) continue;
        std::error_code error;
        std::filesystem::rename(path_from_utf8(path), path_from_utf8(candidate), error);
        // A failed rename ends the search: higher numbers are tried only for taken names.
        return error ? std::string() : candidate;
    }
    return {};
}

}  // namespace pyrelite
