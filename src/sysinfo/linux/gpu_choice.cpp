// The graphics adapter on Linux: the devices of the Vulkan loader or, failing that, of the kernel.
#include "sysinfo/gpu_choice.h"

#include <string>
#include <vector>

#include "sysinfo/display_adapters.h"
#include "sysinfo/linux/vulkan_devices.h"
#include "sysinfo/pci_ids.h"

namespace pyrelite {

void probe_gpu(SystemInfo& info) {
    // Vulkan knows each device's memory; the kernel knows every adapter, with a Vulkan driver or not.
    std::vector<GpuDevice> devices = list_vulkan_devices();
    if (!choose_gpu(devices)) {
        devices = list_display_adapters("/", read_pci_id_database("/").value_or(std::string{}));
    }
    probe_gpu(info, devices);
}

}  // namespace pyrelite
