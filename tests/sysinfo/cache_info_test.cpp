#include "sysinfo/cache_info.h"

#include <gtest/gtest.h>

#include "support/test_data.h"

namespace pyrelite {
namespace {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;

TEST(CacheInfo, FormatTruncatesToKilobytesOrMegabytes) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {48 * KiB, "48 KB"},
        {MiB, "1 MB"},            // exactly 1 MiB is already megabytes
        {MiB - 1, "1023 KB"},     // one byte less stays in kilobytes
        {MiB + MiB / 4, "1 MB"},  // 1.25 MiB
        {512, "0 KB"},
        {0, "0 KB"},
        {36 * MiB, "36 MB"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_cache_size(c.bytes), c.text) << c.bytes;
}

TEST(CacheInfo, LevelOneCountsOnlyTheDataCache) {
    const CacheTexts both = select_cache_texts({
        {1, CacheType::data, 48 * KiB},
        {1, CacheType::instruction, 32 * KiB},  // listed later, still not the L1 shown
    });
    EXPECT_EQ(both.l1, "48 KB");

    const CacheTexts unified_only = select_cache_texts({{1, CacheType::unified, 64 * KiB}});
    EXPECT_EQ(unified_only.l1, "N/A");
}

TEST(CacheInfo, LaterCacheOfALevelReplacesEarlierOne) {
    const CacheTexts texts = select_cache_texts({
        {2, CacheType::unified, 1280 * KiB},
        {3, CacheType::unified, 30 * MiB},
        {2, CacheType::unified, 2 * MiB},
        {2, CacheType::data, 512 * KiB},  // level 2 of any type counts
    });
    EXPECT_EQ(texts.l2, "512 KB");  // the last one listed, not a sum and not the largest
    EXPECT_EQ(texts.l3, "30 MB");
}

TEST(CacheInfo, MissingLevelIsNotAvailableAndZeroSizeIsEmpty) {
    const CacheTexts texts = select_cache_texts({
        {1, CacheType::data, 32 * KiB},
        {2, CacheType::unified, 0},
        {4, CacheType::unified, 128 * MiB},  // an L4 is not shown anywhere
    });
    EXPECT_EQ(texts.l1, "32 KB");
    EXPECT_EQ(texts.l2, "");
    EXPECT_EQ(texts.l3, "N/A");

    const CacheTexts none = select_cache_texts({});
    EXPECT_EQ(none.l1, "N/A");
    EXPECT_EQ(none.l2, "N/A");
    EXPECT_EQ(none.l3, "N/A");
}

// Every processor's caches in processor order, each processor's in index order: on this hybrid
// processor the efficiency cores (cpu16) come last.
TEST(CacheInfo, ReadsEveryProcessorsIndexesInOrder) {
    const auto root = testing::test_data_dir() / "sysinfo/hybrid-two-l2";
    const std::vector<CacheEntry> caches = read_listed_caches(root);
    ASSERT_EQ(caches.size(), 8u);
    EXPECT_EQ(caches[0].level, 1);
    EXPECT_EQ(caches[0].type, CacheType::data);
    EXPECT_EQ(caches[0].size_bytes, 48 * KiB);
    EXPECT_EQ(caches[1].type, CacheType::instruction);
    EXPECT_EQ(caches[2].size_bytes, 1280 * KiB);
    EXPECT_EQ(caches[3].level, 3);
    EXPECT_EQ(caches[4].size_bytes, 32 * KiB);  // cpu16's level-1 data cache
    EXPECT_EQ(caches[6].size_bytes, 2 * MiB);
    EXPECT_EQ(caches[7].size_bytes, 25 * MiB);

    const CacheTexts texts = select_cache_texts(caches);
    EXPECT_EQ(texts.l1, "32 KB");
    EXPECT_EQ(texts.l2, "2 MB");
}

}  // namespace
}  // namespace pyrelite
