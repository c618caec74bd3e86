// The program's number words: how a count is written beside what it counts, and a figure in a format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pyrelite {

// "1 tile", "5 tiles", "0 tiles": the count and the noun, plural unless the count is one. `plural`
// is for the nouns that do not take an "s" ("1 entry", "3 entries"); empty adds one.
std::string count_text(std::int64_t count, std::string_view singular, std::string_view plural = {});

// `value` as the printf format `format` (one double conversion) writes it: "12.3 %" of "%.1f %%".
std::string number_text(double value, const char* format);

}  // namespace pyrelite
