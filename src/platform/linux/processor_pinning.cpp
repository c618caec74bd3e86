/*
 * Restricts the calling thread to a set of logical processors through its affinity mask, and reads
 * from sysfs which processors belong to each of two core types. The text of a list, such as
 * "0-3,8", goes through parse_processor_list, which yields sorted numbers without duplicates, or
 * nothing at all. core_types_under turns a missing or malformed list into an empty one, and
 * reports no types unless both lists hold processors.
 */
#include "platform/processor_pinning.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/linux/core_types.h"

namespace pyrelite {

std::string pin_this_thread(std::span<const std::int32_t> processors) {
    if (processors.empty()) return "no processor to run on";
    const std::int32_t highest = *std::max_element(processors.begin(), processors.end());
    if (*std::min_element(processors.begin(), processors.end()) < 0) return "a processor number below 0";
    // The mask needs a bit for the highest number: processor 1500 takes 1501 bits, more than the
    // 1024 of CPU_SETSIZE.
    const int size = std::max<int>(CPU_SETSIZE, highest + 1);
    cpu_set_t* set = CPU_ALLOC(size);
    if (!set) return "no memory for a processor set";
    const std::size_t bytes = CPU_ALLOC_SIZE(size);
    CPU_ZERO_S(bytes, set);
    for (std::int32_t p : processors) CPU_SET_S(static_cast<std::size_t>(p), bytes, set);
    // The call returns its error number instead of setting errno, so freeing the set first cannot
    // disturb the message below.
    const int error = pthread_setaffinity_np(pthread_self(), bytes, set);
    CPU_FREE(set);
    if (error != 0) {
        return "cannot hold the thread to logical processor " + std::to_string(processors.front()) +
               (processors.size() > 1 ? " and the others of its set" : "") + ": " + std::strerror(error);
    }
    return {};
}

std::optional<std::vector<std::int32_t>> parse_processor_list(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    std::vector<std::int32_t> processors;
    auto number = [&](std::string_view& rest) -> std::optional<std::int32_t> {
        std::int64_t value = 0;
        std::size_t digits = 0;
        // Stopping at seven digits keeps the value well within 32 bits; an eighth digit is then
        // refused below, not taken for the start of another number.
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits < 7) {
            value = value * 10 + (rest[digits] - '0');
            ++digits;
        }
        if (digits == 0 || (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')) return std::nullopt;
        rest.remove_prefix(digits);
        return static_cast<std::int32_t>(value);
    };
    std::string_view rest = text;
    while (true) {
        const std::optional<std::int32_t> first = number(rest);
        if (!first) return std::nullopt;
        std::int32_t last = *first;
        if (!rest.empty() && rest.front() == '-') {
            rest.remove_prefix(1);
            const std::optional<std::int32_t> end = number(rest);
            if (!end || *end < *first) return std::nullopt;
            last = *end;
        }
        // A single number is a range of one: "0-2,5" adds 0, 1 and 2, then 5.
        for (std::int32_t p = *first; p <= last; ++p) processors.push_back(p);
        if (rest.empty()) break;
        if (rest.front() != ',') return std::nullopt;
        // The next turn must find a number after the comma, so "0-3," is refused as a whole.
        rest.remove_prefix(1);
    }
    std::sort(processors.begin(), processors.end());
    processors.erase(std::unique(processors.begin(), processors.end()), processors.end());
    return processors;
}

std::vector<CoreType> core_types_under(const std::filesystem::path& root) {
    auto read_list = [&](const char* source) -> std::vector<std::int32_t> {
        std::ifstream file(root / "sys/devices" / source / "cpus");
        std::ostringstream text;
        text << file.rdbuf();
        return parse_processor_list(text.str()).value_or(std::vector<std::int32_t>{});
    };
    std::vector<CoreType> types{{"performance", read_list("cpu_core")}, {"efficiency", read_list("cpu_atom")}};
    if (types[0].processors.empty() || types[1].processors.empty()) return {};
    return types;
}

std::vector<CoreType> processor_core_types() {
    return core_types_under("/");
}

}  // namespace pyrelite
