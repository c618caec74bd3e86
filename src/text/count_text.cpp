/*
 * Joins a count to its noun, and formats a figure through a 64-byte buffer, where snprintf cuts
 * whatever goes beyond 63 characters.
 */
#include "text/count_text.h"

#include <cstdio>

namespace pyrelite {

std::string count_text(std::int64_t count, std::string_view singular, std::string_view plural) {
    std::string text = std::to_string(count) + ' ';
    if (count == 1) return text.append(singular);
    if (plural.empty()) return text.append(singular).append("s");
    return text.append(plural);
}

std::string number_text(double value, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace pyrelite
