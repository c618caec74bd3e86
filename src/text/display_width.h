// How wide text is on a terminal, for the tables that line up names from files of other machines
// (print them through printable() first: a control character would move the cursor).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pyrelite {

// The columns a terminal gives one character: 2 for the wide characters of East Asian scripts and
// for emoji, 0 for combining marks and other zero-width characters, 1 for the rest.
//
// Written here over the ranges that matter rather than taken from wcwidth(): wcwidth answers only
// under a UTF-8 locale, which the program does not set and which many servers and containers lack
// (under "C" every non-ASCII character is -1), and MinGW has none.
int character_width(char32_t c);

// The columns `text` takes on a terminal (UTF-8; a byte that is not part of it counts 1).
std::size_t display_width(std::string_view text);

// `text` cut to at most `width` columns, its end replaced by "..." when it was cut.
std::string truncated_text(std::string_view text, std::size_t width);

}  // namespace pyrelite
