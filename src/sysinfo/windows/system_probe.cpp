// This machine's facts on Windows: CPUID, the processor topology, the registry, the memory status and
// the computer name. The other readers of this machine are each in the file named for the header that
// declares them.
#include "sysinfo/system_probe.h"

#include <windows.h>

#include <vector>

#include "platform/processor_count.h"
#include "platform/windows/wide_text.h"
#include "sysinfo/cache_info.h"
#include "sysinfo/cpu_brand.h"
#include "sysinfo/windows/registry_text.h"
#include "sysinfo/windows/windows_os_name.h"

namespace pyrelite {
namespace {

// Cores and caches of every processor group (the older GetLogicalProcessorInformation sees only the
// calling thread's group, which would undercount the cores of a machine with more than 64 logical
// processors). Walked in the order the system lists them.
struct Topology {
    std::int32_t cores = 0;
    std::vector<CacheEntry> caches;
};

CacheType cache_type_of(PROCESSOR_CACHE_TYPE type) {
    switch (type) {
        case CacheData: return CacheType::data;
        case CacheInstruction: return CacheType::instruction;
        default: return CacheType::unified;
    }
}

Topology read_topology() {
    DWORD length = 0;
    GetLogicalProcessorInformationEx(RelationAll, nullptr, &length);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || length == 0) return {};
    std::vector<unsigned char> buffer(length);
    auto* first = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data());
    if (!GetLogicalProcessorInformationEx(RelationAll, first, &length)) return {};

    Topology topology;
    for (DWORD offset = 0; offset + sizeof(LOGICAL_PROCESSOR_RELATIONSHIP) + sizeof(DWORD) <= length;) {
        const auto* entry = reinterpret_cast<const SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.data() + offset);
        if (entry->Size == 0 || offset + entry->Size > length) break;
        if (entry->Relationship == RelationProcessorCore) topology.cores += 1;
        if (entry->Relationship == RelationCache) {
            const CACHE_RELATIONSHIP& cache = entry->Cache;
            topology.caches.push_back(CacheEntry{cache.Level, cache_type_of(cache.Type), cache.CacheSize});
        }
        offset += entry->Size;
    }
    return topology;
}

double base_clock_ghz() {
    DWORD mhz = 0;
    DWORD size = sizeof mhz;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"~MHz",
                     RRF_RT_REG_DWORD, nullptr, &mhz, &size) != ERROR_SUCCESS) {
        return 0.0;
    }
    return static_cast<double>(mhz) * 0.001;
}

std::uint64_t ram_mb() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return status.ullTotalPhys >> 20;
}

std::string os_name() {
    const wchar_t* key = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    return windows_os_name(registry_text(key, L"ProductName"), registry_text(key, L"DisplayVersion"),
                           registry_text(key, L"CurrentBuildNumber"));
}

// The NetBIOS name, read wide so that a name outside the ANSI code page still shows correctly.
std::string computer_name() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &length)) return {};
    return utf8_from_wide(std::wstring_view(name, length));
}

}  // namespace

SystemInfo probe_system() {
    SystemInfo info;
    if (const auto brand = read_cpuid_brand()) info.cpu_name = without_leading_spaces(*brand);
    const Topology topology = read_topology();
    info.physical_cores = topology.cores;
    info.logical_threads = logical_processor_count();
    info.base_clock_ghz = base_clock_ghz();
    const CacheTexts caches = select_cache_texts(topology.caches);
    info.l1_cache = caches.l1;
    info.l2_cache = caches.l2;
    info.l3_cache = caches.l3;
    info.ram_mb = ram_mb();
    info.os_name = os_name();
    info.computer_name = computer_name();
    return info;
}

}  // namespace pyrelite
