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
    // The largest device-local memory heap (shared memory on an integrated GPU); nothing where the
    // source cannot tell (most kernel drivers do not say).
    std::optional<std::uint64_t> dedicated_bytes;
};

// The device to show, in this order of preference:
// 1. of devices that are neither software rasterisers (CPU-type) nor integrated GPUs, the one with
//    strictly the most dedicated memory, so that of equal devices the first listed wins;
// 2. the first such device, not a virtual one, whose memory is not known;
// 3. the first integrated GPU: it never outranks one with memory of its own;
// 4. the first virtual adapter whose memory is not known.
// Software rasterisers are never chosen, nor is a device known to have no memory of its own;
// nothing when no device qualifies.
std::optional<GpuDevice> choose_gpu(const std::vector<GpuDevice>& devices);

// Sets gpu_name, vram_mb (whole MiB) and vram_unknown from the device choose_gpu picks among
// `devices`; an integrated GPU has no video memory of its own, so its vram_mb is 0. Leaves them
// alone when none qualifies.
void probe_gpu(SystemInfo& info, const std::vector<GpuDevice>& devices);

// probe_gpu over this machine's graphics adapters. On Linux the Vulkan devices, which know their
// memory, and where Vulkan offers none that qualifies (no loader, no driver, or only a software
// rasteriser) the display adapters the kernel lists; on Windows the DXGI adapters.
void probe_gpu(SystemInfo& info);

}  // namespace pyrelite
