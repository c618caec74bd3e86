#include "text/printable_text.h"

#include "text/utf8.h"

namespace pyrelite {
namespace {

// C0, DEL and C1, and the bidirectional embeddings, overrides and isolates: these reorder the text
// around them on the screen, so that a processor name could show a score that is not the one there.
bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        char32_t code_point = 0;
        const std::size_t length = decode_utf8(text, code_point);
        if (length == 0 || is_control(code_point)) {
            shown += '?';
            text.remove_prefix(length == 0 ? 1 : length);
        } else {
            shown.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return shown;
}

}  // namespace pyrelite
