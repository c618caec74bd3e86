/*
 * Builds a one-line system name from the Linux tree under a given root. The text of an os-release
 * file is cut into a map of keys and values, a product and version are picked from that map, and
 * the running kernel's release is appended. read_os_name drives this path and leaves the joining
 * to compose_os_name. Nothing is kept between calls, and a key that is missing counts as empty
 * text.
 */
#include "sysinfo/os_name.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "sysinfo/text_file.h"

namespace pyrelite {
namespace {

// The value of one os-release assignment, without its quotes and escapes.
std::string unquote(std::string_view value) {
    // Backslashes stay as they are inside single quotes. The size test keeps a lone quote
    // character from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
        return std::string(value.substr(1, value.size() - 2));
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
        std::string text;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // A backslash gives way to the character after it, so a\"b becomes a"b; one at the
            // very end has nothing to escape and is kept.
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            text += value[i];
        }
        return text;
    }
    return std::string(value);
}

std::optional<std::string> read_os_release(const std::filesystem::path& root) {
    // /etc/os-release is the usual place; /usr/lib/os-release is where distributions keep the
    // original that /etc may only link to.
    if (auto text = read_text_file(root / "etc/os-release")) return text;
    return read_text_file(root / "usr/lib/os-release");
}

std::string value_or_empty(const std::map<std::string, std::string>& values, const std::string& key) {
    const auto found = values.find(key);
    return found == values.end() ? std::string{} : found->second;
}

}  // namespace

std::string compose_os_name(const std::string& product, const std::string& display_version,
                            const std::string& build) {
    std::string text = product;
    if (!display_version.empty()) text += " " + display_version;
    if (!build.empty()) text += " (Build " + build + ")";
    return text;
}

std::map<std::string, std::string> parse_os_release(std::string_view text) {
    std::map<std::string, std::string> values;
    while (!text.empty()) {
        const auto line_end = text.find('\n');
        const std::string_view line = trim_blanks(text.substr(0, line_end));
        // The line is taken off before any check can skip it, so the loop moves on even past
        // comments and malformed lines.
        text = line_end == std::string_view::npos ? std::string_view{} : text.substr(line_end + 1);

        if (line.empty() || line.front() == '#') continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) continue;
        // A key assigned twice keeps its last value, as it would in a shell.
        values[std::string(line.substr(0, equals))] = unquote(line.substr(equals + 1));
    }
    return values;
}

std::string read_os_name(const std::filesystem::path& root) {
    const auto os_release = read_os_release(root);
    if (!os_release) return {};
    const auto values = parse_os_release(*os_release);

    std::string product = value_or_empty(values, "NAME");
    std::string version = value_or_empty(values, "VERSION");
    const std::string pretty_name = value_or_empty(values, "PRETTY_NAME");
    // Without a PRETTY_NAME, whichever of NAME and VERSION was found is still used.
    if ((product.empty() || version.empty()) && !pretty_name.empty()) {
        product = pretty_name;  // it carries the version where the distribution gives one
        version.clear();
    }

    std::string text = compose_os_name(product, version, "");
    // What a Windows name calls its build is, on Linux, the kernel release: said in Linux's words.
    if (const auto kernel_release = read_text_file(root / "proc/sys/kernel/osrelease")) {
        const std::string_view release = trim_blanks(*kernel_release);
        if (!release.empty()) text += " (kernel " + std::string(release) + ")";
    }
    return text;
}

}  // namespace pyrelite
