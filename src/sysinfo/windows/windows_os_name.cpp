/*
 * Composes the name of a Windows system from its product, version and build texts, letting the
 * build number correct the product name, since Windows 11 still calls itself "Windows 10" there.
 */
#include "sysinfo/windows/windows_os_name.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "sysinfo/os_name.h"
#include "sysinfo/text_file.h"

namespace pyrelite {
namespace {

constexpr std::uint64_t first_windows_11_build = 22000;

// A number too long to convert is certainly large enough.
bool is_windows_11_build(const std::string& build) {
    // Text of digits alone makes the search return npos, which min turns into the full length;
    // "22631.1" gives "22631".
    const std::string_view digits(build.data(), std::min(build.find_first_not_of("0123456789"), build.size()));
    if (digits.empty()) return false;
    const auto number = leading_unsigned(digits);
    return !number || *number >= first_windows_11_build;
}

}  // namespace

std::string windows_os_name(const std::string& product, const std::string& display_version,
                            const std::string& build) {
    std::string name = product;
    if (is_windows_11_build(build)) {
        // Only these ten characters are replaced, so the edition stays: "Windows 10 Pro" becomes
        // "Windows 11 Pro". A product name without them is left alone.
        const auto at = name.find("Windows 10");
        if (at != std::string::npos) name.replace(at, 10, "Windows 11");
    }
    return compose_os_name(name, display_version, build);
}

}  // namespace pyrelite
