/*
 * Covers reading small system files and picking values out of them: which paths are read or
 * refused, how a key's value is found, and how a number is taken from the start of a text. The
 * first two tests use the real file system, the others plain strings.
 */
#include "sysinfo/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_directory.h"

namespace pyrelite {
namespace {

// Files under /proc have contents although their reported size is 0, so a reader that relied on
// that size would return an empty text.
TEST(TextFile, ReadsProcFilesThatReportSizeZero) {
    const auto stat = read_text_file("/proc/self/stat");
    ASSERT_TRUE(stat.has_value());
    EXPECT_FALSE(stat->empty());
}

TEST(TextFile, RefusesWhatIsNotARegularFile) {
    const testing::ScratchDirectory scratch;
    const std::filesystem::path directory = scratch.path();
    const auto fifo = directory / "fifo";
    // Must succeed before going on: a missing path is refused as well, so without the FIFO the
    // check below would pass for the wrong reason.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // Opening a FIFO for reading would wait for a writer forever; it must be refused at once.
    EXPECT_FALSE(read_text_file(fifo).has_value());
    EXPECT_FALSE(read_text_file(directory).has_value());
    EXPECT_FALSE(read_text_file(directory / "missing").has_value());
    EXPECT_FALSE(read_text_file("/dev/zero").has_value());  // would never end
}

TEST(TextFile, KeyValueLookup) {
    const std::string cpuinfo = "processor\t: 0\nmodel name\t: AMD EPYC  \ncpu MHz\t\t: 2096.006\n"
                                "processor\t: 1\nmodel name\t: other\n";
    EXPECT_EQ(value_of_key(cpuinfo, "model name"), "AMD EPYC");  // the first, trimmed
    EXPECT_EQ(value_of_key(cpuinfo, "cpu MHz"), "2096.006");
    EXPECT_EQ(value_of_key(cpuinfo, "model"), std::nullopt);     // whole keys only
    EXPECT_EQ(value_of_key("MemTotal:       24683544 kB\n", "MemTotal"), "24683544 kB");
}

TEST(TextFile, LeadingUnsigned) {
    EXPECT_EQ(leading_unsigned("2096.006"), 2096u);
    EXPECT_EQ(leading_unsigned("18446744073709551615"), 18446744073709551615ull);
    // One above the largest 64-bit value: an overflow gives no number, not a wrapped 0.
    EXPECT_EQ(leading_unsigned("18446744073709551616"), std::nullopt);
    EXPECT_EQ(leading_unsigned("-1"), std::nullopt);
    // Leading blanks are not skipped, so the digits must come first.
    EXPECT_EQ(leading_unsigned(" 1"), std::nullopt);
    EXPECT_EQ(leading_unsigned(""), std::nullopt);
}

}  // namespace
}  // namespace pyrelite
