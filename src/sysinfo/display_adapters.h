// The display adapters that the Linux kernel lists, for machines where Vulkan names none.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "sysinfo/gpu_choice.h"

namespace pyrelite {

// The display adapters under `root` (normally "/"), found as the system finds them: the DRM devices
// (sys/class/drm/cardN/device), in card order, then the PCI display controllers that no DRM driver
// has taken (sys/bus/pci/devices, such as a card whose driver is not loaded). A PCI adapter is named
// from `pci_ids` (the text of the PCI ID database; empty when there is none) as "vendor device", by
// its IDs where the database does not know it ("Display adapter 1ed5:0100"); a virtual adapter of a
// virtual machine or the firmware's framebuffer (simpledrm) is named for what it is, by its driver.
// Memory is known only where the driver tells it (amdgpu's mem_info_vram_total); an Intel adapter on
// the root bus is the processor's integrated GPU.
std::vector<GpuDevice> list_display_adapters(const std::filesystem::path& root, std::string_view pci_ids);

}  // namespace pyrelite
