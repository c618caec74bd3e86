/*
 * Measures text in terminal columns by taking characters off its front and adding up their widths,
 * which come from two range tables. Measuring and cutting share one decoding step and one width
 * function, so both count a character alike. Nothing is kept between calls.
 */
#include "text/display_width.h"

#include <algorithm>
#include <iterator>

#include "text/utf8.h"

namespace pyrelite {

namespace {

struct Range {
    char32_t first, last;
};

// Combining marks of the common scripts and the characters that take no column of their own: joiners,
// direction marks, variation selectors, the byte-order mark.
constexpr Range zero_width_ranges[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5},
    {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x06DF, 0x06E4},
    {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0900, 0x0902}, {0x093A, 0x093A}, {0x093C, 0x093C}, {0x0941, 0x0948},
    {0x094D, 0x094D}, {0x0951, 0x0957}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1160, 0x11FF},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F}, {0x20D0, 0x20FF},
    {0x302A, 0x302D}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0000, 0xE0FFF},
};

// East Asian Wide and Fullwidth characters, and the emoji that terminals draw two columns wide.
constexpr Range wide_ranges[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB},
    {0x1F900, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// A binary search, so each table must stay in ascending order without overlaps inside it; an entry
// put in the wrong place can hide others.
template <std::size_t N>
bool in(const Range (&ranges)[N], char32_t c) {
    // The first range that starts beyond c, so only the one before it can hold c. For U+0301 in
    // the zero-width table this is the range from 0x0483, and the one before, 0x0300 to 0x036F,
    // contains it.
    const auto after = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                        [](char32_t value, const Range& r) { return value < r.first; });
    return after != std::begin(ranges) && c <= std::prev(after)->last;
}

// The character at the start of `text` and its length in bytes; a byte that begins no character of
// UTF-8 is taken alone, as a character of its own.
std::size_t next_character(std::string_view text, char32_t& c) {
    const std::size_t length = decode_utf8(text, c);
    // Never 0, so the loops that call this always advance. A rejected byte stays in c as 0x80 to
    // 0xFF, below both tables, and so counts one column.
    return length == 0 ? 1 : length;
}

}  // namespace

int character_width(char32_t c) {
    // Tested first because the tables overlap: U+3099 also lies in the wide range 0x3041 to 0x33FF
    // and would otherwise count 2.
    if (in(zero_width_ranges, c)) return 0;
    return in(wide_ranges, c) ? 2 : 1;
}

std::size_t display_width(std::string_view text) {
    std::size_t width = 0;
    while (!text.empty()) {
        char32_t c = 0;
        const std::size_t length = next_character(text, c);
        width += static_cast<std::size_t>(character_width(c));
        text.remove_prefix(length);
    }
    return width;
}

std::string truncated_text(std::string_view text, std::size_t width) {
    if (display_width(text) <= width) return std::string(text);
    const std::size_t keep = width > 3 ? width - 3 : 0;
    std::size_t columns = 0, end = 0;
    while (end < text.size()) {
        char32_t c = 0;
        const std::size_t length = next_character(text.substr(end), c);
        const auto w = static_cast<std::size_t>(character_width(c));
        // A wide character that does not fit is left out whole. With a width of 6, keep is 3: one
        // wide character takes 2 columns, a second would reach 4, and the result is 5 columns.
        // Zero-width marks after the last kept character still fit and stay with it.
        if (columns + w > keep) break;
        columns += w;
        end += length;
    }
    return std::string(text.substr(0, end)) + "...";
}

}  // namespace pyrelite
