// Reading the small text files of /proc, /sys and /etc that the probes learn the machine from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pyrelite {

// The whole content of a regular file, or nothing when the file is missing, unreadable, not a
// regular file (a FIFO or a device would block or never end) or larger than a few MiB.
std::optional<std::string> read_text_file(const std::filesystem::path& path);

// The value of the first line of the form "key : value" whose key, with surrounding blanks removed,
// equals `key`; the value has its surrounding blanks removed. This is the layout of /proc/cpuinfo
// and /proc/meminfo.
std::optional<std::string> value_of_key(std::string_view text, std::string_view key);

// `text` without leading and trailing spaces, tabs and line ends.
std::string_view trim_blanks(std::string_view text);

// The number written by the leading decimal digits of `text`; nothing when there are none or the
// number does not fit.
std::optional<std::uint64_t> leading_unsigned(std::string_view text);

}  // namespace pyrelite
