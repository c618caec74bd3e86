/*
 * Cleans, measures and cuts UTF-8 text byte by byte without decoding it; a column is counted at
 * each byte that starts a character, so a cut never splits one.
 */
#include "cli/terminal_text.h"

namespace pyrelite {

namespace {

bool continuation_byte(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string printable_text(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            shown += '?';
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            shown += '?';  // U+0080 to U+009F
            // Skips the second byte too: the pair 0xC2 0x85 gives one '?' with no stray
            // continuation byte after it.
            ++i;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

std::size_t display_width(std::string_view text) {
    std::size_t width = 0;
    for (char c : text) width += continuation_byte(static_cast<unsigned char>(c)) ? 0 : 1;
    return width;
}

std::string truncated_text(std::string_view text, std::size_t width) {
    if (display_width(text) <= width) return std::string(text);
    const std::size_t keep = width > 3 ? width - 3 : 0;
    std::size_t columns = 0, end = 0;
    for (; end < text.size(); ++end) {
        // For width 8, keep is 5: the loop stops at the first byte of the sixth character, past
        // every byte of the fifth.
        if (!continuation_byte(static_cast<unsigned char>(text[end])) && columns++ == keep) break;
    }
    return std::string(text.substr(0, end)) + "...";
}

}  // namespace pyrelite
