#include "sysinfo/gpu_choice.h"

namespace pyrelite {

std::optional<GpuDevice> choose_gpu(const std::vector<GpuDevice>& devices) {
    std::optional<GpuDevice> chosen;
    std::uint64_t best_bytes = 0;
    for (const GpuDevice& device : devices) {
        if (device.type == GpuDeviceType::cpu || device.type == GpuDeviceType::integrated) continue;
        if (device.dedicated_bytes > best_bytes) {
            best_bytes = device.dedicated_bytes;
            chosen = device;
        }
    }
    if (chosen) return chosen;
    for (const GpuDevice& device : devices) {
        if (device.type == GpuDeviceType::integrated) return device;
    }
    return std::nullopt;
}

void probe_gpu(SystemInfo& info, const std::vector<GpuDevice>& devices) {
    const std::optional<GpuDevice> chosen = choose_gpu(devices);
    if (!chosen) return;
    info.gpu_name = chosen->name;
    // An integrated GPU's device-local memory is a share of the system's memory, not memory of its own.
    info.vram_mb = chosen->type == GpuDeviceType::integrated ? 0 : chosen->dedicated_bytes >> 20;
}

}  // namespace pyrelite
