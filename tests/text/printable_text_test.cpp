#include "text/printable_text.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

TEST(Printable, ReplacesControlCharactersAndBrokenUtf8AndKeepsTheRest) {
    const struct {
        std::string_view text, shown;
    } cases[] = {
        {"2024-05-01T10:00:00", "2024-05-01T10:00:00"},
        {"Ryzen\xe2\x84\xa2 caf\xc3\xa9 \xf0\x9f\x94\xa5", "Ryzen\xe2\x84\xa2 caf\xc3\xa9 \xf0\x9f\x94\xa5"},
        {"\x1b]0;owned\x07title", "?]0;owned?title"},  // sets the terminal title
        {"\x1b[1A\x1b[2K 99999", "?[1A?[2K 99999"},    // rewrites the line above
        {"a\rb\nc\td\x7f"
         "e",
         "a?b?c?d?e"},
        {std::string_view("nul\0!", 5), "nul?!"},
        {"\xc2\x9b"
         "31m\xc2\x85",
         "?31m?"},  // C1 controls in UTF-8: CSI, NEL
        {"\x9b"
         "31m",
         "?31m"},                                                                    // an 8-bit CSI on its own
        {"\xc2\xa0\xc2\x9f\xc2\xa0", "\xc2\xa0?\xc2\xa0"},                           // the edges of the C1 range
        {"\xc0\x9b \xe0\x80\xaf \xed\xa0\x80 \xf4\x90\x80\x80", "?? ??? ??? ????"},  // overlong, surrogate, too high
        {"cut \xe2\x84", "cut ??"},
        // Bidirectional overrides and isolates reorder what follows them: "9 ,001" could show as "100, 9".
        {"a\xe2\x80\xaa\xe2\x80\xae"
         "b\xe2\x81\xa6\xe2\x81\xa9"
         "c",
         "a??b??c"},
        // Their neighbours that show stay: paragraph separator, narrow no-break space.
        {"\xe2\x80\xa9\xe2\x80\xaf", "\xe2\x80\xa9\xe2\x80\xaf"},
        // Invisible marks make "node01" and "node\u200b01" look alike: zero-width space, non-joiner and
        // joiner, left-to-right and right-to-left marks, Arabic letter mark, word joiner, invisible plus,
        // inhibit swapping, byte-order mark.
        {"node\xe2\x80\x8b"
         "01",
         "node?01"},
        {"\xe2\x80\x8c\xe2\x80\x8d\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c\xe2\x81\xa0\xe2\x81\xa4\xe2\x81\xaa\xef\xbb\xbf",
         "?????????"},
        // Two combining marks on a letter (Vietnamese writes them) stay; more would stack into the rows
        // around it, and are left out.
        {"e\xcc\xa3\xcc\x82", "e\xcc\xa3\xcc\x82"},
        {"Z\xcc\x81\xcc\x82\xcc\x83\xcc\x84\xcc\x85 x", "Z\xcc\x81\xcc\x82 x"},
    };
    for (const auto& c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace pyrelite
