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

TEST(GpuChoice, SoftwareAndMemorylessDevicesAreNeverChosen) {
    // A CPU rasteriser reports the machine's memory as device-local; it must not beat a real GPU.
    const auto chosen = choose_gpu({
        {"llvmpipe (LLVM 15.0.6, 256 bits)", GpuDeviceType::cpu, 32 * GiB},
        {"Intel(R) UHD Graphics 630", GpuDeviceType::integrated, 2 * GiB},
    });
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->name, "Intel(R) UHD Graphics 630");

    EXPECT_FALSE(choose_gpu({{"llvmpipe", GpuDeviceType::cpu, 32 * GiB}}).has_value());
    EXPECT_FALSE(choose_gpu({{"no memory", GpuDeviceType::other, 0}}).has_value());
    EXPECT_FALSE(choose_gpu({}).has_value());
}

TEST(GpuChoice, NoQualifyingDeviceLeavesTheFieldsAlone) {
    SystemInfo info;
    info.gpu_name = "kept";
    info.vram_mb = 7;
    probe_gpu(info, {{"llvmpipe", GpuDeviceType::cpu, 32 * GiB}});
    EXPECT_EQ(info.gpu_name, "kept");
    EXPECT_EQ(info.vram_mb, 7u);
}

// Whatever the machine has, probing returns and leaves either nothing or a device with memory.
TEST(GpuChoice, ProbingThisMachineDoesNotFail) {
    SystemInfo info;
    probe_gpu(info);
    EXPECT_EQ(info.gpu_name.empty(), info.vram_mb == 0);
}

}  // namespace
}  // namespace pyrelite
