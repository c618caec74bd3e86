// The graphics devices of a statically linked build: none are listed, as such a program must not
// load the system's Vulkan loader (a shared library built against the system's C library). The
// adapter is then found in the kernel's list of display adapters, without its memory unless the
// driver tells it.
#include "sysinfo/linux/vulkan_devices.h"

namespace pyrelite {

std::vector<GpuDevice> list_vulkan_devices() {
    return {};
}

}  // namespace pyrelite
