/*
 * Checks a count written with its noun, where an empty plural means the singular with an "s"
 * added.
 */
#include "text/count_text.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

// Only 1 itself takes the singular: 0 and -1 both get the plural.
TEST(CountText, PluralUnlessTheCountIsOne) {
    const struct {
        std::int64_t count;
        const char* singular;
        const char* plural;
        const char* text;
    } cases[] = {
        {1, "tile", "", "1 tile"},  {0, "tile", "", "0 tiles"},         {2040, "tile", "", "2040 tiles"},
        {-1, "run", "", "-1 runs"}, {1, "entry", "entries", "1 entry"}, {3, "entry", "entries", "3 entries"},
    };
    for (const auto& c : cases) EXPECT_EQ(count_text(c.count, c.singular, c.plural), c.text);
}

}  // namespace
}  // namespace pyrelite
