/*
 * Bytes are paired into code units, and units into characters. An unpaired byte and a high
 * surrogate wait in members between calls, so finish() must follow the last piece to flush them.
 */
#include "text/utf16_decoder.h"

#include "text/utf8.h"

namespace pyrelite {

void Utf16Decoder::decode(std::string_view bytes, std::string& utf8) {
    for (char byte : bytes) {
        if (!odd_byte_) {
            odd_byte_ = static_cast<unsigned char>(byte);
            continue;
        }
        const char16_t first = *odd_byte_, second = static_cast<unsigned char>(byte);
        odd_byte_.reset();
        unit(static_cast<char16_t>(big_endian_ ? first << 8 | second : second << 8 | first), utf8);
    }
}

void Utf16Decoder::finish(std::string& utf8) {
    if (high_ != 0 || odd_byte_) append_utf8(0xFFFD, utf8);
    high_ = 0;
    odd_byte_.reset();
}

void Utf16Decoder::unit(char16_t u, std::string& utf8) {
    if (u >= 0xD800 && u <= 0xDBFF) {
        if (high_ != 0) append_utf8(0xFFFD, utf8);
        high_ = u;
        return;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) {
        // D83D then DE00: 0x3D shifted left by 10 is 0xF400, plus 0x10000 and 0x200 gives U+1F600.
        append_utf8(high_ != 0 ? 0x10000 + ((char32_t{high_} - 0xD800) << 10) + (u - 0xDC00) : 0xFFFD, utf8);
        high_ = 0;
        return;
    }
    if (high_ != 0) append_utf8(0xFFFD, utf8);
    high_ = 0;
    append_utf8(u, utf8);
}

}  // namespace pyrelite
