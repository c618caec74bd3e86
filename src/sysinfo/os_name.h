// The operating system's name, version and build, as one line of text.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace pyrelite {

// Joins the three parts as "<product> <display_version> (Build <build>)", leaving out a part that is
// empty (an empty product with a version gives a text that starts with a space).
std::string compose_os_name(const std::string& product, const std::string& display_version,
                            const std::string& build);

// The assignments of an os-release file: KEY=value lines, the value optionally in single or double
// quotes, with backslash escapes inside double quotes. Comments and malformed lines are skipped.
std::map<std::string, std::string> parse_os_release(std::string_view text);

// The product is NAME and the display version VERSION of /etc/os-release (or /usr/lib/os-release);
// where either is missing, PRETTY_NAME, when given, is the product and there is no separate version.
// The kernel release follows as " (kernel 6.1.0-18-amd64)". Empty when no os-release file can be read.
std::string read_os_name(const std::filesystem::path& root);

}  // namespace pyrelite
