/*
 * Picks one adapter from a list in successive passes, each run only while nothing is chosen, and
 * copies its details into SystemInfo. The first pass compares memory sizes; the later ones take
 * the first device that fits, so the order of the list matters there.
 */
#include "sysinfo/gpu_choice.h"

namespace pyrelite {
namespace {

// The result points into `devices`, so it holds only while that vector is alive and unchanged.
const GpuDevice* first_where(const std::vector<GpuDevice>& devices, bool (*wanted)(const GpuDevice&)) {
    for (const GpuDevice& device : devices) {
        if (wanted(device)) return &device;
    }
    return nullptr;
}

bool has_memory_of_its_own(const GpuDevice& device) {
    return device.type != GpuDeviceType::cpu && device.type != GpuDeviceType::integrated;
}

}  // namespace

std::optional<GpuDevice> choose_gpu(const std::vector<GpuDevice>& devices) {
    const GpuDevice* chosen = nullptr;
    // Starting from 0 with a strict comparison passes over a device that reports 0 bytes. Of sizes
    // 4, 8 and 8 GiB, the second device wins.
    std::uint64_t best_bytes = 0;
    for (const GpuDevice& device : devices) {
        if (!has_memory_of_its_own(device) || !device.dedicated_bytes) continue;
        if (*device.dedicated_bytes > best_bytes) {
            best_bytes = *device.dedicated_bytes;
            chosen = &device;
        }
    }
    if (chosen == nullptr) {
        chosen = first_where(devices, [](const GpuDevice& device) {
            return has_memory_of_its_own(device) && device.type != GpuDeviceType::virtual_gpu &&
                   !device.dedicated_bytes;
        });
    }
    if (chosen == nullptr) {
        chosen = first_where(devices, [](const GpuDevice& device) { return device.type == GpuDeviceType::integrated; });
    }
    if (chosen == nullptr) {
        chosen = first_where(devices, [](const GpuDevice& device) {
            return device.type == GpuDeviceType::virtual_gpu && !device.dedicated_bytes;
        });
    }
    if (chosen == nullptr) return std::nullopt;
    return *chosen;
}

void probe_gpu(SystemInfo& info, const std::vector<GpuDevice>& devices) {
    const std::optional<GpuDevice> chosen = choose_gpu(devices);
    if (!chosen) return;
    info.gpu_name = chosen->name;
    // An integrated GPU's device-local memory is a share of the system's memory, not memory of its own.
    const bool integrated = chosen->type == GpuDeviceType::integrated;
    // The shift applies before the choice and rounds down: 8589934592 bytes give 8192.
    info.vram_mb = integrated ? 0 : chosen->dedicated_bytes.value_or(0) >> 20;
    info.vram_unknown = !integrated && !chosen->dedicated_bytes;
}

}  // namespace pyrelite
