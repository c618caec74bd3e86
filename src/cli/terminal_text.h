// Text from files, shown on a terminal. A results file may come from anywhere, and a control
// character in a processor name could move the cursor, rewrite a row or retitle the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pyrelite {

// `text` with each control character (C0, DEL, and C1 in its UTF-8 form) replaced by '?'.
std::string printable_text(std::string_view text);

// The columns `text` takes: one per UTF-8 character (no wide or combining characters are assumed).
std::size_t display_width(std::string_view text);

// `text` cut to at most `width` columns, its end replaced by "..." when it was cut.
std::string truncated_text(std::string_view text, std::size_t width);

}  // namespace pyrelite
