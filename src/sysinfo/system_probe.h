// Gathering the machine's facts at start-up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "sysinfo/system_info.h"

namespace pyrelite {

// The facts of a Linux machine that come from the processor and the system rather than from files,
// gathered apart so that the probe can be run against a copied file tree.
struct HostFacts {
    std::optional<std::string> cpuid_brand;  // as CPUID reports it; absent off x86
    std::int32_t hardware_concurrency = 0;   // logical processors
    std::string host_name;
};

// Every field but gpu_name and vram_mb, from the Linux files under `root` (normally "/") and
// `host`. A missing or malformed source leaves its field at the default, or "N/A" for a cache level.
SystemInfo probe_system(const std::filesystem::path& root, const HostFacts& host);

// Every field but gpu_name and vram_mb, of this machine, from whatever the system offers: the
// files of /proc, /sys and /etc on Linux; the registry and the system's calls on Windows.
SystemInfo probe_system();

}  // namespace pyrelite
