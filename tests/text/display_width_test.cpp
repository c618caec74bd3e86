#include "text/display_width.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

TEST(DisplayWidth, ColumnsAreCountedAsTerminalsDrawThem) {
    const struct {
        const char* text;
        std::size_t width;
    } cases[] = {
        {"Ryzen 9", 7},
        {"caf\xc3\xa9", 4},                   // é precomposed
        {"cafe\xcc\x81", 4},                  // e and a combining acute accent
        {"\xe4\xb8\xad\xe6\x96\x87 CPU", 8},  // two CJK ideographs, 2 columns each
        {"\xef\xbc\xa1\xef\xbc\xa2", 4},      // fullwidth Latin
        {"\xea\xb0\x80", 2},                  // Hangul syllable
        {"\xf0\x9f\x94\xa5", 2},              // emoji
        {"\xe2\x9c\x93", 1},                  // check mark: narrow
        {"a\xe2\x80\x8b"
         "b",
         2},                              // zero-width space
        {"\xd7\xa9\xd6\xb8\xd7\x9c", 2},  // Hebrew with a point
    };
    for (const auto& c : cases) EXPECT_EQ(display_width(c.text), c.width) << c.text;
    EXPECT_EQ(truncated_text("\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87", 7), "\xe4\xb8\xad\xe6\x96\x87...");
    EXPECT_EQ(truncated_text("abcde\xcc\x81"
                             "fgh",
                             9),
              "abcde\xcc\x81"
              "fgh");
    EXPECT_EQ(truncated_text("abcde\xcc\x81"
                             "fghij",
                             9),
              "abcde\xcc\x81"
              "f...");
}

// A byte that is not part of UTF-8 takes a column of its own, as a terminal shows its replacement.
TEST(DisplayWidth, BrokenUtf8CountsAColumnAByte) {
    EXPECT_EQ(display_width("a\xe4\xb8"), 3u);
    EXPECT_EQ(display_width("\xc0\xaf"), 2u);  // an overlong slash is no slash
    EXPECT_EQ(truncated_text("\xff\xfe\xfd\xfc\xfb", 4), "\xff...");
}

}  // namespace
}  // namespace pyrelite
