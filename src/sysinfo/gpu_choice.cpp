#include "sysinfo/gpu_choice.h"

namespace pyrelite {

std::optional<GpuDevice> choose_gpu(const std::vector<GpuDevice>& devices) {
    std::optional<GpuDevice> chosen;
    std::uint64_t best_bytes = 0;
    for (const GpuDevice& device : devices) {
        if (device.type == GpuDeviceType::cpu) continue;
        if (device.dedicated_bytes > best_bytes) {
            best_bytes = device.dedicated_bytes;
            chosen = device;
        }
    }
    return chosen;
}

void probe_gpu(SystemInfo& info, const std::vector<GpuDevice>& devices) {
    const std::optional<GpuDevice> chosen = choose_gpu(devices);
    if (!chosen) return;
    info.gpu_name = chosen->name;
    info.vram_mb = chosen->dedicated_bytes >> 20;
}

}  // namespace pyrelite
