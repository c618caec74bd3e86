// The kernel's display adapters, read from copies of the sysfs files of a few kinds of machine. The
// PCI device folders of the copies are named without colons ("0000-03-00.0"), which Windows file
// names cannot hold; the reader takes each adapter's address from its uevent file, not its folder.
#include "sysinfo/display_adapters.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_data.h"
#include "sysinfo/pci_ids.h"
#include "sysinfo/system_info_text.h"

namespace pyrelite {
namespace {

const std::filesystem::path gpu_data = testing::test_data_dir() / "sysinfo" / "gpu";

// A few entries of the database, where Debian keeps it under the folder of the machines.
std::string fixture_pci_ids() {
    const auto text = read_pci_id_database(gpu_data);
    EXPECT_TRUE(text.has_value());
    return text.value_or(std::string{});
}

const char* type_name(GpuDeviceType type) {
    switch (type) {
        case GpuDeviceType::integrated: return "integrated";
        case GpuDeviceType::discrete: return "discrete";
        case GpuDeviceType::virtual_gpu: return "virtual";
        case GpuDeviceType::cpu: return "cpu";
        default: return "other";
    }
}

// "name | type | memory in MiB or ?" for each adapter.
std::vector<std::string> describe(const std::vector<GpuDevice>& adapters) {
    std::vector<std::string> lines;
    for (const GpuDevice& adapter : adapters) {
        const std::string memory =
            adapter.dedicated_bytes ? std::to_string(*adapter.dedicated_bytes >> 20) + " MiB" : "?";
        lines.push_back(adapter.name + " | " + type_name(adapter.type) + " | " + memory);
    }
    return lines;
}

// What each machine lists, and what its GPU and VRAM rows then say.
TEST(DisplayAdapters, FixtureMachines) {
    struct Case {
        const char* machine;
        std::vector<std::string> adapters;
        const char* gpu_row;
        const char* vram_row;
    };
    const Case cases[] = {
        // Connectors (card1-DP-1), render nodes and the card's audio function are no adapters; the
        // PCI list repeats the DRM cards, once each.
        {"desktop-amd-discrete",
         {"Intel Corporation CoffeeLake-S GT2 [UHD Graphics 630] | integrated | ?",
          "Advanced Micro Devices, Inc. [AMD/ATI] Navi 23 [Radeon RX 6600/6600 XT/6600M] | other | 8176 MiB"},
         "Advanced Micro Devices, Inc. [AMD/ATI] Navi 23 [Radeon RX 6600/6600 XT/6600M]", "8176 MB"},
        {"intel-igpu",
         {"Intel Corporation CometLake-S GT2 [UHD Graphics 630] | integrated | ?"},
         "Intel Corporation CometLake-S GT2 [UHD Graphics 630]", "0 MB"},
        // A card that only the PCI list knows (its driver has no DRM part) outranks the integrated one.
        {"laptop-nvidia-no-drm",
         {"Intel Corporation CometLake-S GT2 [UHD Graphics 630] | integrated | ?",
          "NVIDIA Corporation GA106M [GeForce RTX 3060 Mobile / Max-Q] | other | ?"},
         "NVIDIA Corporation GA106M [GeForce RTX 3060 Mobile / Max-Q]", "not reported"},
        // The virtio GPU once, though DRM and PCI each show a side of it.
        {"vm-virtio", {"Virtio GPU (virtual) | virtual | ?"}, "Virtio GPU (virtual)", "not reported"},
        {"vm-bochs", {"Bochs/QEMU standard VGA (virtual) | virtual | ?"}, "Bochs/QEMU standard VGA (virtual)",
         "not reported"},
        {"unknown-ids",
         {"Advanced Micro Devices, Inc. [AMD/ATI] device 1002:7550 | other | 8192 MiB",
          "Display adapter 1fa0:0100 | other | ?"},
         "Advanced Micro Devices, Inc. [AMD/ATI] device 1002:7550", "8192 MB"},
        {"firmware-framebuffer",
         {"Firmware framebuffer (simpledrm, no GPU driver) | virtual | ?"},
         "Firmware framebuffer (simpledrm, no GPU driver)", "not reported"},
        {"arm-board-vc4", {"Display adapter (vc4-drm) | other | ?"}, "Display adapter (vc4-drm)", "not reported"},
        // PCI devices, none of them a display controller, and no DRM at all.
        {"headless-vm", {}, "not detected", "0 MB"},
        {"no-such-machine", {}, "not detected", "0 MB"},
    };
    const std::string pci_ids = fixture_pci_ids();
    for (const Case& c : cases) {
        const std::vector<GpuDevice> adapters = list_display_adapters(gpu_data / c.machine, pci_ids);
        EXPECT_EQ(describe(adapters), c.adapters) << c.machine;

        SystemInfo info;
        probe_gpu(info, adapters);
        const std::vector<InfoRow> rows = system_info_rows(info).at(1);
        EXPECT_EQ(rows.at(0).value, c.gpu_row) << c.machine;
        EXPECT_EQ(rows.at(1).value, c.vram_row) << c.machine;
    }
}

// Without the database (pci.ids not installed) every PCI adapter is named by its IDs, and the
// virtual ones by their drivers still.
TEST(DisplayAdapters, WithoutTheDatabaseIdsNameTheCard) {
    EXPECT_EQ(describe(list_display_adapters(gpu_data / "desktop-amd-discrete", "")),
              (std::vector<std::string>{"Display adapter 8086:3e92 | integrated | ?",
                                        "Display adapter 1002:73ff | other | 8176 MiB"}));
    EXPECT_EQ(describe(list_display_adapters(gpu_data / "vm-bochs", "")),
              std::vector<std::string>{"Bochs/QEMU standard VGA (virtual) | virtual | ?"});
}

}  // namespace
}  // namespace pyrelite
