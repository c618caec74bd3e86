// The graphics devices of a statically linked build: none are listed, as such a program must not
// load the system's Vulkan loader (a shared library built against the system's C library). The GPU
// row then says "none found".
#include "sysinfo/linux/vulkan_devices.h"

namespace pyrelite {

std::vector<GpuDevice> list_vulkan_devices() {
    return {};
}

}  // namespace pyrelite
