// The graphics devices that the Vulkan loader knows of.
#pragma once

#include <vector>

#include "sysinfo/gpu_choice.h"

namespace pyrelite {

// The physical devices of a Vulkan instance, in the loader's order. The loader (libvulkan.so.1) is
// opened at run time, so a machine without it, or without any driver, simply gives an empty list.
std::vector<GpuDevice> list_vulkan_devices();

}  // namespace pyrelite
