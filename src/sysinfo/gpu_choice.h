// Choosing the graphics adapter to show: the one with the most dedicated video memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sysinfo/system_info.h"

namespace pyrelite {

enum class GpuDeviceType { other, integrated, discrete, virtual_gpu, cpu };

struct GpuDevice {
    std::string name;                     // UTF-8
    GpuDeviceType type = GpuDeviceType::other;
    std::uint64_t dedicated_bytes = 0;    // the largest device-local memory heap
};

// The device with strictly the most dedicated memory, so that of equal devices the first listed
// wins. Software rasterisers (CPU-type devices) are never chosen, nor is a device without memory of
// its own; nothing when no device qualifies.
std::optional<GpuDevice> choose_gpu(const std::vector<GpuDevice>& devices);

// Sets gpu_name and vram_mb (whole MiB) from the device choose_gpu picks among `devices`; leaves
// them alone when none qualifies.
void probe_gpu(SystemInfo& info, const std::vector<GpuDevice>& devices);

// probe_gpu over this machine's graphics adapters: the Vulkan devices on Linux (without a Vulkan
// loader or driver nothing changes), the DXGI adapters on Windows.
void probe_gpu(SystemInfo& info);

}  // namespace pyrelite
