/*
 * Converts single characters between UTF-8 and code points. Decoding reports bad input by a length
 * of 0, while encoding always writes something, with U+FFFD in place of what has no UTF-8 form.
 */
#include "text/utf8.h"

#include <cstdint>

namespace pyrelite {

std::size_t decode_utf8(std::string_view text, char32_t& code_point) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    code_point = lead;
    std::size_t length = 0;
    char32_t minimum = 0;
    char32_t decoded = 0;
    if (lead < 0x80) {
        // ASCII is complete here, code_point already holding the byte.
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, decoded = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, decoded = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, decoded = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        decoded = (decoded << 6) | (byte(i) & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 9F BF decodes to 0x7FF, below the 0x800 that
    // needs three bytes, and F4 90 80 80 to 0x110000.
    if (decoded < minimum || decoded > 0x10FFFF || (decoded >= 0xD800 && decoded <= 0xDFFF)) return 0;
    code_point = decoded;
    return length;
}

void append_utf8(char32_t c, std::string& utf8) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
        utf8 += static_cast<char>(0xC0 | c >> 6);
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: its top 4 bits, then two groups of 6.
        utf8 += static_cast<char>(0xE0 | c >> 12);
        utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | c >> 18);
        utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace pyrelite
