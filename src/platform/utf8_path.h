// The program keeps paths as UTF-8 text; std::filesystem reads a narrow string in the system's
// code page on Windows, so conversions go through these two.
#pragma once

#include <filesystem>
#include <string>

namespace pyrelite {

inline std::filesystem::path path_from_utf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_from_path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace pyrelite
