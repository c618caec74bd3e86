#include "platform/processor_pinning.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace pyrelite {

namespace {

struct GroupIndex {
    WORD group = 0;
    DWORD index = 0;
};

// The processors are numbered across groups, as current_logical_processor() numbers them: the
// processors of the groups before one come first.
std::optional<GroupIndex> group_of(std::int32_t processor) {
    const WORD groups = GetActiveProcessorGroupCount();
    std::int32_t first = 0;
    for (WORD group = 0; group < groups; ++group) {
        const auto count = static_cast<std::int32_t>(GetActiveProcessorCount(group));
        if (processor < first + count) return GroupIndex{group, static_cast<DWORD>(processor - first)};
        first += count;
    }
    return std::nullopt;
}

std::int32_t first_of_group(WORD group) {
    std::int32_t first = 0;
    for (WORD g = 0; g < group; ++g) first += static_cast<std::int32_t>(GetActiveProcessorCount(g));
    return first;
}

// The start of a SYSTEM_CPU_SET_INFORMATION entry of type CpuSetInformation, which MinGW's headers
// lack: each entry begins with its size, so that later fields can be skipped.
struct CpuSetEntry {
    DWORD size;
    DWORD type;
    DWORD id;
    WORD group;
    BYTE logical_processor_index;
    BYTE core_index;
    BYTE last_level_cache_index;
    BYTE numa_node_index;
    BYTE efficiency_class;
};

using GetSystemCpuSetInformationFunction = BOOL(WINAPI*)(void*, ULONG, PULONG, HANDLE, ULONG);

}  // namespace

std::string pin_this_thread(std::span<const std::int32_t> processors) {
    if (processors.empty()) return "no processor to run on";
    const std::optional<GroupIndex> first = group_of(processors.front());
    if (!first) return "there is no logical processor " + std::to_string(processors.front());
    GROUP_AFFINITY affinity{};
    affinity.Group = first->group;
    for (std::int32_t p : processors) {
        const std::optional<GroupIndex> at = group_of(p);
        if (at && at->group == first->group && at->index < 64) affinity.Mask |= KAFFINITY{1} << at->index;
    }
    if (!SetThreadGroupAffinity(GetCurrentThread(), &affinity, nullptr)) {
        return "cannot hold the thread to logical processor " + std::to_string(processors.front()) +
               " (Windows error " + std::to_string(GetLastError()) + ")";
    }
    return {};
}

std::vector<CoreType> processor_core_types() {
    // Windows 10 and later; an older system does not tell core types.
    const auto get_information = reinterpret_cast<GetSystemCpuSetInformationFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetSystemCpuSetInformation")));
    if (!get_information) return {};
    ULONG bytes = 0;
    get_information(nullptr, 0, &bytes, GetCurrentProcess(), 0);
    if (bytes == 0) return {};
    std::vector<unsigned char> buffer(bytes);
    if (!get_information(buffer.data(), bytes, &bytes, GetCurrentProcess(), 0)) return {};

    std::map<BYTE, std::vector<std::int32_t>> by_class;  // a higher class is a faster core
    for (std::size_t at = 0; at + sizeof(CpuSetEntry) <= bytes;) {
        CpuSetEntry entry;
        std::memcpy(&entry, buffer.data() + at, sizeof entry);
        if (entry.size == 0) break;
        if (entry.type == 0) {  // CpuSetInformation
            by_class[entry.efficiency_class].push_back(first_of_group(entry.group) + entry.logical_processor_index);
        }
        at += entry.size;
    }
    if (by_class.size() < 2) return {};
    // The fastest and the slowest class; a processor with three classes shows its two ends.
    std::vector<CoreType> types{{"performance", by_class.rbegin()->second}, {"efficiency", by_class.begin()->second}};
    for (CoreType& type : types) std::sort(type.processors.begin(), type.processors.end());
    return types;
}

}  // namespace pyrelite
