#include "sysinfo/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>

namespace pyrelite {
namespace {

// Far above any /proc or /sys file the probes read (/proc/cpuinfo of a 256-thread machine is
// about 400 KiB); it only stops a runaway read.
constexpr std::size_t max_file_bytes = 8u << 20;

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

}  // namespace

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
    // O_NONBLOCK keeps open() from waiting for a writer when the path is a FIFO; the file type is
    // checked right after.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return std::nullopt;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;

    // /proc files report a size of 0, so read until the end rather than trusting st_size.
    std::string content;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0) return std::nullopt;
        if (got == 0) return content;
        content.append(chunk, static_cast<std::size_t>(got));
        if (content.size() > max_file_bytes) return std::nullopt;
    }
}

std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::optional<std::string> value_of_key(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        const auto line_end = text.find('\n');
        const std::string_view line = text.substr(0, line_end);
        text = line_end == std::string_view::npos ? std::string_view{} : text.substr(line_end + 1);

        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (trim_blanks(line.substr(0, colon)) == key) {
            return std::string(trim_blanks(line.substr(colon + 1)));
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> leading_unsigned(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data()) return std::nullopt;
    return value;
}

}  // namespace pyrelite
