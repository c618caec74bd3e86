// The one UTF-8 decoder of the program's text handling: what is shown on a terminal, how wide it is,
// and what a page escapes all take characters from it, so that they agree on what a byte means.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pyrelite {

// The length of the valid UTF-8 sequence at the start of `text` (not empty), with its character in
// `code_point`; 0 when it does not start with one (a stray continuation byte, an overlong form, a
// surrogate, a code point above U+10FFFF, a cut sequence), `code_point` then being the first byte.
std::size_t decode_utf8(std::string_view text, char32_t& code_point);

// `c` appended to `utf8` in UTF-8 (a surrogate or a value above U+10FFFF as U+FFFD).
void append_utf8(char32_t c, std::string& utf8);

}  // namespace pyrelite
