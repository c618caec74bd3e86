/*
 * Reads a file whole within a size cap and picks values out of text. value_of_key trims both sides
 * of the colon with trim_blanks and returns a copy, whereas trim_blanks returns a view that is
 * valid only as long as the text it was given.
 */
#include "sysinfo/text_file.h"

#include <charconv>

#include "platform/file_io.h"
#include "platform/utf8_path.h"

namespace pyrelite {
namespace {

// Far above any /proc or /sys file the probes read (/proc/cpuinfo of a 256-thread machine is
// about 400 KiB); it only stops a runaway read.
constexpr std::size_t max_file_bytes = 8u << 20;

}  // namespace

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
    FileContent content = read_regular_file(utf8_from_path(path), max_file_bytes);
    if (content.status != FileReadStatus::read) return std::nullopt;
    return std::move(content.bytes);
}

std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    // Text of blanks alone ends here, so the search for the last character below is sure to find
    // one.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::optional<std::string> value_of_key(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        const auto line_end = text.find('\n');
        const std::string_view line = text.substr(0, line_end);
        // Advancing before the tests lets `continue` skip a line without looping forever; a last
        // line without a newline empties `text` and ends the loop.
        text = line_end == std::string_view::npos ? std::string_view{} : text.substr(line_end + 1);

        // Only the first colon splits the line, so "a : b:c" has the value "b:c".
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
    // from_chars skips no blanks and accepts no sign here: "16384 kB" gives 16384, while " 16" and
    // "-1" give nothing.
    if (error != std::errc{} || end == text.data()) return std::nullopt;
    return value;
}

}  // namespace pyrelite
