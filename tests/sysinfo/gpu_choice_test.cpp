#include "sysinfo/gpu_choice.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

constexpr std::uint64_t GiB = 1ull << 30;

TEST(GpuChoice, MostDedicatedMemoryWinsAndSetsWholeMebibytes) {
    SystemInfo info;
    probe_gpu(info, {
                        {"Radeon RX 6600", GpuDeviceType::discrete, 8 * GiB},
                        {"GeForce RTX 3060", GpuDeviceType::discrete, 12 * GiB},
                    });
    EXPECT_EQ(info.gpu_name, "GeForce RTX 3060");
    EXPECT_EQ(info.vram_mb, 12u * 1024);
}

TEST(GpuChoice, OfEqualMemoryTheFirstListedWins) {
    const auto chosen = choose_gpu({
        {"first", GpuDeviceType::discrete, 8 * GiB},
        {"second", GpuDeviceType::discrete, 8 * GiB},
    });
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->name, "first");
}

// Which device is shown and what memory is shown for it.
TEST(GpuChoice, IntegratedNeverOutranksDedicatedAndShowsNoMemoryOfItsOwn) {
    struct Case {
        const char* what;
        std::vector<GpuDevice> devices;
        const char* name;  // nullptr: none is chosen
        std::uint64_t vram_mb;
    };
    const Case cases[] = {
        // A Vulkan integrated GPU reports a large share of the system's memory as device-local.
        {"laptop with a small discrete GPU",
         {{"Intel(R) UHD Graphics 630", GpuDeviceType::integrated, 16 * GiB},
          {"GeForce MX450", GpuDeviceType::discrete, 2 * GiB}},
         "GeForce MX450", 2 * 1024},
        {"integrated alone",
         {{"AMD Radeon Graphics (RADV RENOIR)", GpuDeviceType::integrated, 2 * GiB},
          {"Second integrated", GpuDeviceType::integrated, 4 * GiB}},
         "AMD Radeon Graphics (RADV RENOIR)", 0},
        // A CPU rasteriser reports the machine's memory as device-local; it must not beat a real GPU.
        {"software rasteriser beside an integrated GPU",
         {{"llvmpipe (LLVM 15.0.6, 256 bits)", GpuDeviceType::cpu, 32 * GiB},
          {"Intel(R) UHD Graphics 630", GpuDeviceType::integrated, 2 * GiB}},
         "Intel(R) UHD Graphics 630", 0},
        {"virtual GPU with memory", {{"Virtio-GPU Venus", GpuDeviceType::virtual_gpu, 1 * GiB}}, "Virtio-GPU Venus", 1024},
        {"software rasteriser alone", {{"llvmpipe", GpuDeviceType::cpu, 32 * GiB}}, nullptr, 0},
        {"device without memory", {{"no memory", GpuDeviceType::other, 0}}, nullptr, 0},
        {"nothing", {}, nullptr, 0},
    };
    for (const Case& c : cases) {
        SystemInfo info;
        probe_gpu(info, c.devices);
        EXPECT_EQ(info.gpu_name, c.name ? c.name : "") << c.what;
        EXPECT_EQ(info.vram_mb, c.vram_mb) << c.what;
    }
}

// The kernel's list knows the memory of few drivers: a device whose memory is not known still
// counts, after those that report memory and before the integrated and virtual ones, and its memory
// is shown as not reported rather than as 0 MB.
TEST(GpuChoice, DevicesWhoseMemoryIsNotKnown) {
    struct Case {
        const char* what;
        std::vector<GpuDevice> devices;
        const char* name;
        std::uint64_t vram_mb;
        bool vram_unknown;
    };
    constexpr auto unknown = std::nullopt;
    const Case cases[] = {
        {"reported memory first",
         {{"no report", GpuDeviceType::other, unknown}, {"Radeon", GpuDeviceType::other, 8 * GiB}},
         "Radeon", 8 * 1024, false},
        {"a card before the integrated GPU",
         {{"Intel UHD", GpuDeviceType::integrated, unknown}, {"GeForce", GpuDeviceType::other, unknown}},
         "GeForce", 0, true},
        {"the integrated GPU before a virtual adapter",
         {{"framebuffer", GpuDeviceType::virtual_gpu, unknown}, {"Intel UHD", GpuDeviceType::integrated, unknown}},
         "Intel UHD", 0, false},
        {"a card before a virtual adapter listed first",
         {{"framebuffer", GpuDeviceType::virtual_gpu, unknown}, {"GeForce", GpuDeviceType::other, unknown}},
         "GeForce", 0, true},
        {"a virtual adapter alone", {{"Virtio GPU", GpuDeviceType::virtual_gpu, unknown}}, "Virtio GPU", 0, true},
        {"of two cards the first", {{"one", GpuDeviceType::other, unknown}, {"two", GpuDeviceType::other, unknown}},
         "one", 0, true},
    };
    for (const Case& c : cases) {
        SystemInfo info;
        probe_gpu(info, c.devices);
        EXPECT_EQ(info.gpu_name, c.name) << c.what;
        EXPECT_EQ(info.vram_mb, c.vram_mb) << c.what;
        EXPECT_EQ(info.vram_unknown, c.vram_unknown) << c.what;
    }
}

TEST(GpuChoice, NoQualifyingDeviceLeavesTheFieldsAlone) {
    SystemInfo info;
    info.gpu_name = "kept";
    info.vram_mb = 7;
    probe_gpu(info, {{"llvmpipe", GpuDeviceType::cpu, 32 * GiB}});
    EXPECT_EQ(info.gpu_name, "kept");
    EXPECT_EQ(info.vram_mb, 7u);
}

// Whatever the machine has, probing returns, and memory is only ever shown for a named device.
TEST(GpuChoice, ProbingThisMachineDoesNotFail) {
    SystemInfo info;
    probe_gpu(info);
    if (info.gpu_name.empty()) {
        EXPECT_EQ(info.vram_mb, 0u);
    }
}

}  // namespace
}  // namespace pyrelite
