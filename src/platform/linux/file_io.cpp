#include "platform/file_io.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/temporary_files.h"

namespace pyrelite {

const std::string_view native_line_break = "\n";

namespace {

// Retries the calls that a signal can interrupt.
template <typename Call>
auto retry_on_interrupt(Call call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads to the end of the file, which for /proc files may lie beyond the size they report. False on
// a read error or once more than `max_bytes` have arrived.
bool read_all(int fd, std::string& bytes, std::size_t max_bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t count = retry_on_interrupt([&] { return ::read(fd, buffer, sizeof buffer); });
        if (count < 0) return false;
        if (count == 0) return true;
        bytes.append(buffer, static_cast<std::size_t>(count));
        if (bytes.size() > max_bytes) return false;
    }
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = retry_on_interrupt([&] { return ::write(fd, text.data(), text.size()); });
        if (count <= 0) {
            if (count == 0) errno = ENOSPC;  // nothing written and no reason given: the disk took no more
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

std::string directory_of(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

// A fresh name beside `path`. O_EXCL makes sure the file is ours, even beside a temporary file that
// a crashed writer left behind. Mode 0666 lets the umask decide, as for any newly created file.
int create_temporary_beside(const std::string& path, std::string& temporary_path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_path = temporary_path_beside(path, static_cast<std::uint64_t>(::getpid()), attempt);
        const int fd = retry_on_interrupt([&] {
            return ::open(temporary_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        });
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The replacement keeps the file's owner, group and mode. A file new to its folder takes the folder's
// owner and group. Either way a save by root (`sudo pyrelite-cli run`) in a user's folder leaves a file
// that the user can still write. Changing the owner takes root; any user may give the file a group
// of their own, and a change the process may not make simply does not happen. The owner goes first:
// a change of owner clears the set-user and set-group bits that the mode may then restore.
void keep_owner_and_permissions_of(const std::string& path, int fd) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
            // Not root: the group alone, where it is one of ours.
            [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
        }
        ::fchmod(fd, existing.st_mode & 07777);
        return;
    }
    struct stat folder {};
    if (::geteuid() == 0 && ::stat(directory_of(path).c_str(), &folder) == 0) {
        [[maybe_unused]] const int ignored = ::fchown(fd, folder.st_uid, folder.st_gid);
    }
}

// Writes, flushes and closes: 0, or the error of the first step that failed.
int write_and_flush(int fd, const std::string& text) {
    int error = 0;
    if (!write_all(fd, text) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// Makes the rename itself durable. A failure here cannot be undone and the new file is in place,
// so it does not count as a failed write.
void flush_directory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The name of the user `uid`, or the number where it has none.
std::string user_name(uid_t uid) {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->pw_name;
    }
    return std::to_string(uid);
}

// `text` as one word for the shell.
std::string shell_quoted(const std::string& text) {
    if (text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") ==
        std::string::npos) {
        return text;
    }
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string ownership_problem(const std::string& link_or_file) {
    const std::string file = resolve_links(link_or_file);
    // The file, where it exists and is not writable; else its folder, where the new file is made.
    std::string blocked = file;
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || ::access(file.c_str(), W_OK) == 0) {
        blocked = directory_of(file);
        if (::stat(blocked.c_str(), &status) != 0 || ::access(blocked.c_str(), W_OK | X_OK) == 0) return {};
    }
    if (status.st_uid == ::geteuid()) {
        return blocked + " is read-only: chmod u+w" + (S_ISDIR(status.st_mode) ? "x " : " ") + shell_quoted(blocked);
    }
    return blocked + " is owned by " + user_name(status.st_uid) + ": sudo chown " + user_name(::geteuid()) + " " +
           shell_quoted(blocked);
}

FileContent read_whole_file(const std::string& path) {
    const FileDescriptor file(retry_on_interrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
    if (file.get() < 0) {
        return {errno == ENOENT ? FileReadStatus::absent : FileReadStatus::unreadable, {}};
    }
    FileContent content{FileReadStatus::read, {}};
    if (!read_all(file.get(), content.bytes, content.bytes.max_size())) content = {FileReadStatus::unreadable, {}};
    return content;
}

FileContent read_regular_file(const std::string& path, std::size_t max_bytes) {
    // Opening a device can have effects of its own (a tape rewinds), so anything known not to be a
    // regular file is refused unopened.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) return {FileReadStatus::unreadable, {}};
    // Something else may take the name meanwhile: O_NONBLOCK keeps open() from waiting for a writer
    // when it is a FIFO, and the type of what was opened is checked right after.
    const FileDescriptor file(
        retry_on_interrupt([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }));
    if (file.get() < 0) {
        return {errno == ENOENT ? FileReadStatus::absent : FileReadStatus::unreadable, {}};
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) > max_bytes) {
        return {FileReadStatus::unreadable, {}};
    }
    FileContent content{FileReadStatus::read, {}};
    if (!read_all(file.get(), content.bytes, max_bytes)) content = {FileReadStatus::unreadable, {}};
    return content;
}

FileReadStatus read_file_in_pieces(const std::string& path, const std::function<bool(std::string_view)>& take,
                                   std::string* why_not) {
    const auto failed = [why_not](FileReadStatus status, int error) {
        if (why_not != nullptr) *why_not = std::generic_category().message(error);
        return status;
    };
    const FileDescriptor file(retry_on_interrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
    if (file.get() < 0) return failed(errno == ENOENT ? FileReadStatus::absent : FileReadStatus::unreadable, errno);
    struct stat status {};
    if (::fstat(file.get(), &status) == 0 && S_ISDIR(status.st_mode)) return FileReadStatus::folder;
    char buffer[65536];
    for (;;) {
        const ssize_t count = retry_on_interrupt([&] { return ::read(file.get(), buffer, sizeof buffer); });
        if (count < 0) return failed(FileReadStatus::unreadable, errno);
        if (count == 0 || !take(std::string_view(buffer, static_cast<std::size_t>(count)))) return FileReadStatus::read;
    }
}

std::string resolve_links(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {  // the kernel's own limit
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) return errno == ENOENT ? current : path;
        if (!S_ISLNK(status.st_mode)) return S_ISREG(status.st_mode) ? current : path;
        std::vector<char> target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return path;  // changed meanwhile
        const std::string text(target.data(), static_cast<std::size_t>(length));
        // A relative target is relative to the link's own directory.
        const std::size_t slash = current.rfind('/');
        current = text[0] == '/' || slash == std::string::npos ? text : current.substr(0, slash + 1) + text;
    }
    return path;
}

bool write_file_atomically(const std::string& link_or_file, const std::string& text, std::string* why_not,
                           FileAccess access) {
    const auto failed_because = [why_not](const std::string& reason) {
        if (why_not != nullptr) *why_not = reason;
        return false;
    };
    const auto failed = [&](int error) { return failed_because(std::generic_category().message(error)); };
    const std::string path = resolve_links(link_or_file);
    // A device, a FIFO or a folder (or a link to one) would be renamed over: as root, `-o /dev/null`
    // would replace the machine's /dev/null. Writing a file never means that.
    if (struct stat existing{}; ::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        return failed_because(not_a_regular_file);
    }
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return failed(EACCES);
    std::string temporary_path;
    const int fd = create_temporary_beside(path, temporary_path);
    if (fd < 0) return failed(errno);
    keep_owner_and_permissions_of(path, fd);
    // Before a byte of the secret is written: the temporary file was made with the process's umask.
    if (access == FileAccess::owner_only) ::fchmod(fd, S_IRUSR | S_IWUSR);
    int error = write_and_flush(fd, text);
    if (error == 0 && ::rename(temporary_path.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary_path.c_str());
        return failed(error);
    }
    flush_directory(directory_of(path));
    return true;
}

bool create_private_directories(const std::string& path) {
    struct stat found {};
    if (path.empty() || ::stat(path.c_str(), &found) == 0) return !path.empty() && S_ISDIR(found.st_mode);
    const std::string parent = directory_of(path);
    if (parent != path && !create_private_directories(parent)) return false;
    return ::mkdir(path.c_str(), S_IRWXU) == 0 || errno == EEXIST;
}

bool readable_by_others(const std::string& path) {
    struct stat found {};
    return ::stat(path.c_str(), &found) == 0 && (found.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

bool standard_input_is_folder() {
    struct stat found {};
    return ::fstat(STDIN_FILENO, &found) == 0 && S_ISDIR(found.st_mode);
}

}  // namespace pyrelite
