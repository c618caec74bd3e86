/*
 * Turns the kernel's per-processor cache directories into a flat list of entries, and reduces such
 * a list to three display texts. Reading goes from the processor numbers to each processor's index
 * directories, then to three small text files per index, whose contents pass through the parsers.
 * The two public steps meet only in the order of the list: selection lets later entries win, so
 * reordering what the reader returns changes the sizes shown. Unreadable data is dropped along the
 * way rather than reported.
 */
#include "sysinfo/cache_info.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "sysinfo/cpu_topology.h"
#include "sysinfo/text_file.h"

namespace pyrelite {
namespace {

// The match is exact and case-sensitive, so callers trim the text first; any other word makes the
// whole index unreadable.
std::optional<CacheType> parse_cache_type(std::string_view text) {
    if (text == "Data") return CacheType::data;
    if (text == "Instruction") return CacheType::instruction;
    if (text == "Unified") return CacheType::unified;
    return std::nullopt;
}

// Sysfs writes sizes such as "48K"; a bare number is bytes, and M is accepted as well.
std::optional<std::uint64_t> parse_cache_size(std::string_view text) {
    const auto number = leading_unsigned(text);
    if (!number) return std::nullopt;
    const auto digits_end = text.find_first_not_of("0123456789");
    // The suffix is everything after the digits, so "48K" leaves "K" and gives 48 << 10 = 49152,
    // while "48KB" or "48k" is refused below.
    const std::string_view suffix =
        digits_end == std::string_view::npos ? std::string_view{} : text.substr(digits_end);
    int shift = 0;
    if (suffix == "K") {
        shift = 10;
    } else if (suffix == "M") {
        shift = 20;
    } else if (!suffix.empty()) {
        return std::nullopt;
    }
    // Checked before shifting, because an unsigned shift drops high bits silently. With K the
    // largest accepted number is UINT64_MAX >> 10; with no suffix the limit is UINT64_MAX itself.
    if (*number > (UINT64_MAX >> shift)) return std::nullopt;
    return *number << shift;
}

std::optional<std::string> read_trimmed(const std::filesystem::path& path) {
    const auto text = read_text_file(path);
    if (!text) return std::nullopt;
    return std::string(trim_blanks(*text));
}

std::optional<CacheEntry> read_cache_index(const std::filesystem::path& index) {
    const auto level_text = read_trimmed(index / "level");
    const auto type_text = read_trimmed(index / "type");
    const auto size_text = read_trimmed(index / "size");
    if (!level_text || !type_text || !size_text) return std::nullopt;

    const auto level = leading_unsigned(*level_text);
    const auto type = parse_cache_type(*type_text);
    const auto size = parse_cache_size(*size_text);
    // The bound on the level keeps the cast to int in range. Levels 0 and 4 to 9 are kept in the
    // list, and select_cache_texts passes over them.
    if (!level || *level > 9 || !type || !size) return std::nullopt;
    return CacheEntry{static_cast<int>(*level), *type, *size};
}

// N for a directory named indexN.
std::optional<std::uint64_t> index_number_of(const std::string& name) {
    constexpr std::string_view prefix = "index";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    const std::string_view digits = std::string_view(name).substr(prefix.size());
    // The whole remainder must be digits, so "index2" is accepted and "index2x" is not.
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return leading_unsigned(digits);
}

// The caches of one processor, in index order; an index whose level, type or size cannot be read is
// left out.
std::vector<CacheEntry> read_caches(const std::filesystem::path& cache_directory) {
    // The listing order of a directory is arbitrary, so gather (index, path) pairs and sort.
    std::vector<std::pair<std::uint64_t, std::filesystem::path>> indexes;
    std::error_code error;
    // A directory that cannot be opened sets `error` and leaves the end iterator, so that
    // processor simply contributes no caches.
    std::filesystem::directory_iterator entries(cache_directory, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (const auto number = index_number_of(entries->path().filename().string())) {
            indexes.emplace_back(*number, entries->path());
        }
    }
    // Sorts by number, so index10 follows index2, which an order by path text would reverse.
    std::sort(indexes.begin(), indexes.end());

    std::vector<CacheEntry> caches;
    for (const auto& [number, path] : indexes) {
        if (const auto cache = read_cache_index(path)) caches.push_back(*cache);
    }
    return caches;
}

}  // namespace

std::string format_cache_size(std::uint64_t bytes) {
    // Exactly 1048576 bytes gives "1 MB", one byte less gives "1023 KB", and anything below 1024
    // gives "0 KB".
    if (bytes >= (1u << 20)) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes >> 10) + " KB";
}

CacheTexts select_cache_texts(const std::vector<CacheEntry>& caches) {
    // An empty slot means no cache was seen at that level, which text_of must tell apart from a
    // cache of size 0.
    std::optional<std::uint64_t> sizes[3];  // levels 1, 2, 3
    for (const CacheEntry& cache : caches) {
        // A unified level-1 cache is skipped here too, not only an instruction cache.
        if (cache.level == 1 && cache.type != CacheType::data) continue;
        // The range test also guards the array index, as entries may carry other levels.
        if (cache.level >= 1 && cache.level <= 3) sizes[cache.level - 1] = cache.size_bytes;
    }
    const auto text_of = [](const std::optional<std::uint64_t>& size) -> std::string {
        if (!size) return "N/A";
        if (*size == 0) return {};
        return format_cache_size(*size);
    };
    return CacheTexts{text_of(sizes[0]), text_of(sizes[1]), text_of(sizes[2])};
}

std::vector<CacheEntry> read_listed_caches(const std::filesystem::path& root) {
    std::vector<CacheEntry> caches;
    for (const int number : cpu_numbers(root)) {
        const auto cpu_caches =
            read_caches(root / "sys/devices/system/cpu" / ("cpu" + std::to_string(number)) / "cache");
        caches.insert(caches.end(), cpu_caches.begin(), cpu_caches.end());
    }
    return caches;
}

}  // namespace pyrelite
