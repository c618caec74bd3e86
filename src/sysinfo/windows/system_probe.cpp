// This machine's facts on Windows: CPUID, the processor topology, the registry, the memory status,
// the computer name, the DXGI adapters and the system's processor times.
#include "sysinfo/system_probe.h"

#include <windows.h>
#include <dxgi.h>

#include <vector>

#include "platform/processor_count.h"
#include "platform/windows/wide_text.h"
#include "sysinfo/benchmark_environment.h"
#include "sysinfo/cache_info.h"
#include "sysinfo/cpu_brand.h"
#include "sysinfo/cpu_sensors.h"
#include "sysinfo/emulation.h"
#include "sysinfo/gpu_choice.h"
#include "sysinfo/processor_times.h"
#include "sysinfo/run_conditions.h"
#include "sysinfo/virtual_machine.h"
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

// A text value under HKEY_LOCAL_MACHINE, as UTF-8; empty when the key or value is missing.
// RegGetValueW guarantees the terminator that a plain query does not.
std::string registry_text(const wchar_t* key, const wchar_t* value) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        return {};
    }
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS) {
        return {};
    }
    text.resize(wcsnlen(text.c_str(), text.size()));
    return utf8_from_wide(text);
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

std::uint64_t filetime_value(const FILETIME& time) {
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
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

void probe_gpu(SystemInfo& info) {
    // A factory of its own, apart from whatever device the window renders with.
    IDXGIFactory1* factory = nullptr;
    if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)))) return;
    std::vector<GpuDevice> devices;
    IDXGIAdapter1* adapter = nullptr;
    for (UINT index = 0; factory->EnumAdapters1(index, &adapter) != DXGI_ERROR_NOT_FOUND; ++index) {
        DXGI_ADAPTER_DESC1 description{};
        if (SUCCEEDED(adapter->GetDesc1(&description))) {
            const std::size_t length = wcsnlen(description.Description, std::size(description.Description));
            // The software rasteriser (WARP) shares the processor's memory and is never the answer.
            const bool software = (description.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0;
            devices.push_back(GpuDevice{utf8_from_wide(std::wstring_view(description.Description, length)),
                                        software ? GpuDeviceType::cpu : GpuDeviceType::other,
                                        description.DedicatedVideoMemory});
        }
        adapter->Release();
    }
    factory->Release();
    probe_gpu(info, devices);
}

std::optional<ProcessorTimes> read_machine_processor_times() {
    FILETIME idle{}, kernel{}, user{};
    if (!GetSystemTimes(&idle, &kernel, &user)) return std::nullopt;
    // The kernel time includes the idle time, as ProcessorTimes expects.
    return ProcessorTimes{filetime_value(idle), filetime_value(kernel), filetime_value(user)};
}

BenchmarkEnvironment read_benchmark_environment() {
    // Windows has neither frequency governors nor a load average to show.
    BenchmarkEnvironment environment;
    environment.logical_threads = logical_processor_count();
    return environment;
}

CpuSensors read_cpu_sensors() {
    return {};  // no figure is shown rather than one guessed
}

VirtualMachine read_virtual_machine() {
    // The firmware's SMBIOS names, as Windows copies them into the registry at start-up.
    const wchar_t* bios = L"HARDWARE\\DESCRIPTION\\System\\BIOS";
    FirmwareNames names;
    names.dmi_vendor = registry_text(bios, L"SystemManufacturer");
    names.dmi_product = registry_text(bios, L"SystemProductName");
    return identify_virtual_machine(read_cpuid_hypervisor(), names);
}

ConditionCounters read_condition_counters() {
    // Windows counts no stolen time for its guests, publishes no throttle counters, and its energy
    // meters (the Energy Meter Interface) are reached only through a device driver's interface.
    ConditionCounters counters;
    counters.no_energy_reason = "Windows offers no processor energy counter without a driver";
    counters.at_seconds = monotonic_seconds();
    return counters;
}

Emulation read_emulation() {
    // IsWow64Process2 names the machine's own architecture. It is looked up rather than linked, as
    // Windows before 10 version 1709 lacks it; an x86-64 process under ARM64 Windows' emulation is no
    // WOW64 process, but the native machine still says ARM64.
    using IsWow64Process2Function = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto is_wow64_process2 = kernel ? reinterpret_cast<IsWow64Process2Function>(
                                                reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process2")))
                                          : nullptr;
    USHORT process_machine = 0, native_machine = 0;
    if (!is_wow64_process2 || !is_wow64_process2(GetCurrentProcess(), &process_machine, &native_machine)) {
        return check_emulation(program_architecture(), std::nullopt);
    }
    switch (native_machine) {
        case 0x8664: return check_emulation(program_architecture(), "x86_64");   // IMAGE_FILE_MACHINE_AMD64
        case 0xAA64: return check_emulation(program_architecture(), "aarch64");  // IMAGE_FILE_MACHINE_ARM64
        case 0x014C: return check_emulation(program_architecture(), "i686");     // IMAGE_FILE_MACHINE_I386
        default: return check_emulation(program_architecture(), std::nullopt);
    }
}

}  // namespace pyrelite
