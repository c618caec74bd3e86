// Reading whole files, and replacing a file's content so that no failure leaves a truncated file.
// Paths are UTF-8 text on every system.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace pyrelite {

enum class FileReadStatus {
    read,
    absent,
    unreadable,
    folder,  // only read_file_in_pieces tells a folder apart; the others call it unreadable
};

struct FileContent {
    FileReadStatus status = FileReadStatus::unreadable;
    std::string bytes;  // empty unless status is read
};

// The bytes of `path`, as they are on disk (no line-break translation).
FileContent read_whole_file(const std::string& path);

// Like read_whole_file, for files that must be small and ordinary: anything but a regular file (a
// FIFO or a device would block or never end, a directory has no content) and a file of more than
// `max_bytes` are unreadable. Opening never waits for a FIFO's writer, and a file whose size is known
// to be too large is refused before anything is read. Files that report a size of 0 but have content
// (Linux's /proc) are read to their end.
FileContent read_regular_file(const std::string& path, std::size_t max_bytes);

// Reads `path` piece by piece, for readers that keep what they find rather than the bytes: each piece
// is handed to `take` as it arrives, until the end, a read error, or `take` returning false (the reader
// has seen enough; the status is still read). Anything that reads as a stream is read, pipes
// (`<(ssh host cat runs.jsonl)`) and devices included, so the caller bounds what it takes. A folder is
// refused unread. On absent and unreadable, `why_not`, when given, receives the system's words.
FileReadStatus read_file_in_pieces(const std::string& path, const std::function<bool(std::string_view)>& take,
                                   std::string* why_not = nullptr);

// The file that `path` names once symbolic links are followed: the regular file at the end of the
// links, or, where the last link leads to nothing yet, the name it gives (writing creates it there).
// `path` itself when it is no link, and also when the links lead to anything but a regular file (a
// device, a FIFO, a folder) or go round in a loop: such a link is treated as the file. (On Windows a
// link whose target is missing is treated as the file too.)
std::string resolve_links(const std::string& path);

// Replaces the content of `path` with `text` so that a crash or a failed write at any moment leaves
// either the old file or the new one, never a mix: the text goes to a temporary file in the same
// directory, is flushed to disk and then moved over `path`. The file keeps its permissions. Returns
// false, with the old file untouched and no temporary file left, when any step fails, and also when
// the existing file is not writable by this user: replacing it would bypass that protection. Where
// `path` is a symbolic link, the file it leads to (see resolve_links) is replaced, in its own
// directory, and the link stays as it is. On a failure `why_not`, when given, receives the system's
// words for the reason ("No space left on device").
// An existing `path` that is not a regular file (a device, a FIFO, a folder, or a link to one) is never
// replaced: the write fails with why_not = not_a_regular_file.
//
// A secret (FileAccess::owner_only) is written readable and writable by its owner alone, whatever the
// file's mode was; on Windows the user's own folders already keep their files to that user.
enum class FileAccess { as_before, owner_only };
inline constexpr const char* not_a_regular_file = "not a regular file: a device, a FIFO or a folder is never replaced";
bool write_file_atomically(const std::string& path, const std::string& text, std::string* why_not = nullptr,
                           FileAccess access = FileAccess::as_before);

// Creates the folder `path` and any missing folder above it, each readable by its owner alone (0700 on
// Linux), for a folder that holds secrets; folders that exist are left as they are. False when it
// cannot be made.
bool create_private_directories(const std::string& path);

// Whether users other than the file's owner may read it (its group or others have read permission on
// Linux); false where that cannot be told, and on Windows.
bool readable_by_others(const std::string& path);

// When this user may not replace `path` because the file, or the folder it must be written in, belongs
// to another user or is read-only: what stands in the way and the command that clears it, in words for
// people ("/home/ann/history.json is owned by root: sudo chown ann /home/ann/history.json"). Empty
// when nothing of the kind is in the way, and on Windows, whose access lists say no owner's name.
std::string ownership_problem(const std::string& path);

// Removes the temporary files that write_file_atomically left beside `path` when its process ended
// mid-write (a crash, a kill, a power cut); those of processes that still run are left alone. Call it
// while holding the lock that the writers of `path` take, so that no writer is between creating its
// temporary file and moving it into place.
void remove_stale_temporaries(const std::string& path);

// Whether the process's standard input is a folder (`< /tmp` in a shell), which reads as nothing at all.
bool standard_input_is_folder();

// How this system's text files end their lines: "\n" on Linux, "\r\n" on Windows.
extern const std::string_view native_line_break;

}  // namespace pyrelite
