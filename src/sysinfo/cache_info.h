// The cache sizes shown for the processor: one level-1 data cache, one level-2 and one level-3.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pyrelite {

enum class CacheType { data, instruction, unified };

struct CacheEntry {
    int level = 0;
    CacheType type = CacheType::unified;
    std::uint64_t size_bytes = 0;
};

struct CacheTexts {
    std::string l1;
    std::string l2;
    std::string l3;
};

// "N MB" for sizes of at least 1 MiB, else "N KB"; both truncate (1.25 MiB is "1 MB").
std::string format_cache_size(std::uint64_t bytes);

// Picks one cache per level from `caches`, in list order: level 1 only counts data caches (the
// instruction cache says nothing about the data a program works on); levels 2 and 3 count any type.
// A later cache of a level replaces an earlier one, so each text is the size of one cache, never a
// sum. A level with no cache gives "N/A"; a chosen cache of size 0 leaves its text empty.
CacheTexts select_cache_texts(const std::vector<CacheEntry>& caches);

// The caches that the system lists: each processor's (sys/devices/system/cpu/cpuN/cache/index*) in
// processor order, each processor's in index order, a shared cache once for every processor sharing
// it. So the last cache of a level is that of the last processor: on a hybrid processor, the
// last-listed kind of core. An index whose level, type or size cannot be read is left out.
std::vector<CacheEntry> read_listed_caches(const std::filesystem::path& root);

}  // namespace pyrelite
