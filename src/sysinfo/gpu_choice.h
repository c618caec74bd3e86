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
    std::uint64_t dedicated_bytes = 0;    // the largest device-local memory heap (shared memory on an integrated GPU)
};

// The device with strictly the most dedicated memory, so that of equal devices the first listed
// wins. An integrated GPU never outranks one with memory of its own: the first integrated GPU
// listed is chosen only where no other device has memory. Software rasterisers (CPU-type devices)
// are never chosen, nor is another device without memory of its own; nothing when no device
// qualifies.
std::optional<GpuDevice> choose_gpu(const std::vector<GpuDevice>& devices);

// Sets gpu_name and vram_mb (whole MiB) from the device choose_gpu picks among `devices`; an
// integrated GPU has no video memory of its own, so its vram_mb is 0. Leaves them alone when none
// qualifies.
void probe_gpu(SystemInfo& info, const std::vector<GpuDevice>& devices);

// probe_gpu over this machine's graphics adapters: the Vulkan devices on Linux (without a Vulkan
// loader or driver nothing changes), the DXGI adapters on Windows.
void probe_gpu(SystemInfo& info);

}  // namespace pyrelite
