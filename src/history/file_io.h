// Whole-file reads, and whole-file writes that never leave a truncated file behind.
#pragma once

#include <string>

namespace pyrelite {

enum class FileReadStatus { read, absent, unreadable };

struct FileContent {
    FileReadStatus status = FileReadStatus::unreadable;
    std::string bytes;  // empty unless status is read
};

FileContent read_whole_file(const std::string& path);

// Replaces the content of `path` with `text` so that a crash or a failed write at any moment leaves
// either the old file or the new one, never a mix: the text goes to a temporary file in the same
// directory, is flushed to disk and then renamed over `path`. The file keeps its permissions. Returns
// false, with the old file untouched and no temporary file left, when any step fails, and also when
// the existing file is not writable by this user: renaming would bypass that protection.
bool write_file_atomically(const std::string& path, const std::string& text);

}  // namespace pyrelite
