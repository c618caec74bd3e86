#include "text/printable_text.h"

#include "text/display_width.h"
#include "text/utf8.h"

namespace pyrelite {
namespace {

// C0, DEL and C1, and the bidirectional embeddings, overrides and isolates: these reorder the text
// around them on the screen, so that a processor name could show a score that is not the one there.
// And the invisible marks (zero-width spaces and joiners, direction marks, the Arabic letter mark, word
// joiners and invisible operators, the byte-order mark), with which two names that differ look alike.
bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x061C || c == 0xFEFF;
}

// Combining marks on one character beyond this many stack above and below it into the rows around.
constexpr int most_marks_on_a_character = 2;

}  // namespace

std::string printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    int marks = 0;  // on the character last kept
    while (!text.empty()) {
        char32_t code_point = 0;
        const std::size_t length = decode_utf8(text, code_point);
        if (length == 0 || is_control(code_point)) {
            shown += '?';
            marks = 0;
            text.remove_prefix(length == 0 ? 1 : length);
            continue;
        }
        if (character_width(code_point) == 0) {
            if (++marks > most_marks_on_a_character) {
                text.remove_prefix(length);
                continue;
            }
        } else {
            marks = 0;
        }
        shown.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return shown;
}

}  // namespace pyrelite
