#include "platform/temporary_files.h"

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/file_io.h"
#include "platform/processes.h"
#include "platform/utf8_path.h"

namespace pyrelite {
namespace {

// A run of 1 to 19 digits (more would not fit 64 bits), as a number.
bool parse_number(std::string_view digits, std::uint64_t& number) {
    if (digits.empty() || digits.size() > 19) return false;
    number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

// The writer's process id, when `name` is a temporary file's name for `base` ("PID-ATTEMPT" after the
// prefix and nothing else).
bool writer_of(std::string_view name, std::string_view prefix, std::uint64_t& process_id) {
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    const std::size_t dash = name.find('-');
    std::uint64_t attempt = 0;
    return dash != std::string_view::npos && parse_number(name.substr(0, dash), process_id) && process_id != 0 &&
           parse_number(name.substr(dash + 1), attempt);
}

}  // namespace

std::string temporary_path_beside(const std::string& path, std::uint64_t process_id, int attempt) {
    return path + ".tmp-" + std::to_string(process_id) + "-" + std::to_string(attempt);
}

void remove_stale_temporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file = path_from_utf8(path);
    const std::string prefix = utf8_from_path(file.filename()) + ".tmp-";
    const fs::path directory = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code error;
    fs::directory_iterator entry(directory, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::uint64_t writer = 0;
        if (!writer_of(utf8_from_path(entry->path().filename()), prefix, writer)) continue;
        // Only plain files: a link or a folder by that name was not made by a writer.
        std::error_code ignored;
        if (!entry->is_symlink(ignored) && entry->is_regular_file(ignored) && !process_is_running(writer)) {
            fs::remove(entry->path(), ignored);
        }
    }
}

}  // namespace pyrelite
