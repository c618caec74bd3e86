// Reading whole files, and replacing a file's content so that no failure leaves a truncated file.
// Paths are UTF-8 text on every system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pyrelite {

enum class FileReadStatus { read, absent, unreadable };

struct FileContent {
    FileReadStatus status = FileReadStatus::unreadable;
    std::string bytes;  // empty unless status is read
};

// The bytes of `path`, as they are on disk (no line-break translation).
FileContent read_whole_file(const std::string& path);

// Like read_whole_file, for files that must be small and ordinary: anything but a regular file (a
// FIFO or a device would block or never end, a directory has no content) and a file of more than
// `max_bytes` are unreadable. Opening never waits for a FIFO's writer. Files that report a size of
// 0 but have content (Linux's /proc) are read to their end.
FileContent read_regular_file(const std::string& path, std::size_t max_bytes);

// Replaces the content of `path` with `text` so that a crash or a failed write at any moment leaves
// either the old file or the new one, never a mix: the text goes to a temporary file in the same
// directory, is flushed to disk and then moved over `path`. The file keeps its permissions. Returns
// false, with the old file untouched and no temporary file left, when any step fails, and also when
// the existing file is not writable by this user: replacing it would bypass that protection.
bool write_file_atomically(const std::string& path, const std::string& text);

// How this system's text files end their lines: "\n" on Linux, "\r\n" on Windows.
extern const std::string_view native_line_break;

}  // namespace pyrelite
