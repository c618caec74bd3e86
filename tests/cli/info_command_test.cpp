/*
 * Checks the machine facts in both their forms, aligned text rows for a reader and a JSON object
 * for programs. Most tests start from two fixed samples, one of hardware facts and one of the
 * conditions a benchmark runs under, change what they need and pass them to system_info_json or
 * write_info, whose flag picks the form. The text form replaces control characters, while JSON
 * keeps valid text exact and tells unknown facts apart by null or a missing key. The last test
 * reads the real machine, so it checks mostly which keys are there.
 */
#include "cli/info_command.h"
#include "results/system_info_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <thread>

namespace pyrelite {
namespace {

// Returned by value, so each test can alter its own copy. The texts all differ, as do the core and
// thread counts, so a value put under the wrong key or row fails the comparison.
SystemInfo sample_info() {
    SystemInfo info;
    info.cpu_name = "Intel(R) Core(TM) i9-9900K CPU @ 3.60GHz";
    info.physical_cores = 8;
    info.logical_threads = 16;
    info.base_clock_ghz = 3.6;
    info.l1_cache = "32 KB";
    info.l2_cache = "256 KB";
    info.l3_cache = "16 MB";
    info.gpu_name = "GeForce RTX 3060";
    info.vram_mb = 12288;
    info.ram_mb = 32023;
    info.os_name = "Debian GNU/Linux 12 (bookworm) (Build 6.1.0-18-amd64)";
    info.computer_name = "tower";
    return info;
}

// The leading true in the virtual machine and emulation facts marks them as told. A default
// BenchmarkEnvironment lacks it, and its JSON then leaves both keys out.
BenchmarkEnvironment sample_environment() {
    BenchmarkEnvironment environment;
    environment.governors = {"powersave"};
    environment.load_average = std::array<double, 3>{0.52, 0.58, 0.59};
    environment.logical_threads = 16;
    environment.virtual_machine = VirtualMachine{true, "KVM"};
    environment.emulation = Emulation{true, false, "x86-64"};
    environment.energy_meter = "not available (needs permission: run as root or grant read access to energy_uj)";
    return environment;
}

TEST(InfoCommand, JsonHasEveryFieldUnderItsName) {
    const nlohmann::json json = system_info_json(sample_info());
    const nlohmann::json expected = {
        {"cpu_name", "Intel(R) Core(TM) i9-9900K CPU @ 3.60GHz"},
        {"physical_cores", 8},
        {"logical_threads", 16},
        {"base_clock_ghz", 3.6},
        {"l1_cache", "32 KB"},
        {"l2_cache", "256 KB"},
        {"l3_cache", "16 MB"},
        {"gpu_name", "GeForce RTX 3060"},
        {"vram_mb", 12288},
        {"ram_mb", 32023},
        {"os_name", "Debian GNU/Linux 12 (bookworm) (Build 6.1.0-18-amd64)"},
        {"computer_name", "tower"},
    };
    // Compares whole objects, so an extra key fails as surely as a missing one: a new field in
    // system_info_json has to be added to the expected object too.
    EXPECT_EQ(json, expected);
}

TEST(InfoCommand, MemoryTheDriverDoesNotTellIsNullNotZero) {
    SystemInfo info = sample_info();
    info.vram_mb = 0;
    info.vram_unknown = true;
    EXPECT_TRUE(system_info_json(info)["vram_mb"].is_null());
}

TEST(InfoCommand, JsonSurvivesTextThatIsNotUtf8) {
    SystemInfo info = sample_info();
    info.computer_name = "host\xff";  // a host name may hold any bytes
    const nlohmann::json json = system_info_json(info);
    EXPECT_EQ(json["computer_name"], "host\xef\xbf\xbd");  // U+FFFD
    // By default dump() throws on a string that is not valid UTF-8, so the bad byte has to be
    // replaced before the text enters the document.
    EXPECT_NO_THROW((void)json.dump());
}

TEST(InfoCommand, TextRowsLikeThePanel) {
    std::ostringstream out;
    write_info(sample_info(), sample_environment(), UsableProcessors{.count = 4, .machine = 16, .limit = "CPU affinity"},
               false, out);
    // Values start at column 17, the 15 characters of "Virtual machine" and two spaces. The 4
    // usable processors come from UsableProcessors and the 16T from SystemInfo, so a limit on the
    // process leaves the Cores row as it is.
    EXPECT_EQ(out.str(),
              "CPU              Intel(R) Core(TM) i9-9900K CPU @ 3.60GHz\n"
              "Cores            8C / 16T\n"
              "Freq             3.60 GHz\n"
              "L1               32 KB\n"
              "L2               256 KB\n"
              "L3               16 MB\n"
              "\n"
              "GPU              GeForce RTX 3060\n"
              "VRAM             12288 MB\n"
              "RAM              32023 MB\n"
              "\n"
              "OS               Debian GNU/Linux 12 (bookworm) (Build 6.1.0-18-amd64)\n"
              "PC               tower\n"
              "\n"
              "Usable           4 of 16 logical processors (CPU affinity)\n"
              "Governor         powersave\n"
              "Load             0.52, 0.58, 0.59\n"
              "Virtual machine  KVM\n"
              "Emulated         no\n"
              "Energy           not available (needs permission: run as root or grant read access to energy_uj)\n");
}

// Every text the machine reports is shown with its control characters replaced; JSON keeps it exact.
TEST(InfoCommand, ControlCharactersInTheFactsNeverReachTheTerminal) {
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the 2
    // of "2J" would become part of \x9b. The bytes c2 9b are one character, the control U+009B in
    // UTF-8.
    const std::string hostile = "x\x1b]0;owned\x07\xc2\x9b" "2J\x7f";
    SystemInfo info = sample_info();
    for (std::string* text : {&info.cpu_name, &info.l1_cache, &info.l2_cache, &info.l3_cache, &info.gpu_name,
                              &info.os_name, &info.computer_name}) {
        *text = hostile;
    }
    BenchmarkEnvironment environment = sample_environment();
    environment.governors = {hostile};
    std::ostringstream out;
    write_info(info, environment, UsableProcessors{}, false, out);
    const std::string shown = out.str();
    // Looks at bytes, not characters. All other text here is ASCII, so a byte of 0x80 or more
    // would be a leftover of the two-byte control.
    for (char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7f)) << "byte " << int(byte) << " in\n" << shown;
    }
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 20) << shown;  // nothing broke a line
    // One question mark stands for each control character, not each byte: ESC, BEL, U+009B and DEL
    // give four, with c2 9b giving a single one. The first match is at 17, the value of the CPU
    // row.
    EXPECT_EQ(shown.find("x?]0;owned??2J?"), 17u) << shown;

    std::ostringstream json;
    write_info(info, environment, UsableProcessors{}, true, json);
    // Holds exactly because these bytes are valid UTF-8, which JSON can escape and restore; a byte
    // such as ff would come back as U+FFFD.
    EXPECT_EQ(nlohmann::json::parse(json.str())["computer_name"], hostile);
}

TEST(InfoCommand, JsonOutputAddsUsableProcessorsGovernorsAndLoadAverage) {
    std::ostringstream out;
    // The count of 3 differs from the 8 cores and 16 threads, so none of the three numbers can
    // pass for another.
    write_info(sample_info(), sample_environment(),
               UsableProcessors{.count = 3, .machine = 16, .limit = "the CPU quota of its control group"}, true, out);
    const nlohmann::json json = nlohmann::json::parse(out.str());
    EXPECT_EQ(json["physical_cores"], 8);
    EXPECT_EQ(json["logical_threads"], 16);
    EXPECT_EQ(json["usable_processors"], 3);
    EXPECT_EQ(json["processor_limit"], "the CPU quota of its control group");
    EXPECT_EQ(json["governors"], nlohmann::json::array({"powersave"}));
    EXPECT_EQ(json["load_average"], nlohmann::json::array({0.52, 0.58, 0.59}));
    EXPECT_EQ(json["virtual_machine"], "KVM");
    EXPECT_EQ(json["emulated"], false);

    BenchmarkEnvironment bare_metal = sample_environment();
    bare_metal.virtual_machine = VirtualMachine{true, ""};
    std::ostringstream bare;
    write_info(sample_info(), bare_metal, UsableProcessors{}, true, bare);
    const nlohmann::json bare_json = nlohmann::json::parse(bare.str());
    // Has to stop the test on failure: reading a missing key of a const json object with [] is
    // undefined behaviour.
    ASSERT_TRUE(bare_json.contains("virtual_machine"));
    EXPECT_TRUE(bare_json["virtual_machine"].is_null());

    std::ostringstream unknown;
    write_info(SystemInfo{}, BenchmarkEnvironment{}, UsableProcessors{}, true, unknown);
    const nlohmann::json empty = nlohmann::json::parse(unknown.str());
    EXPECT_TRUE(empty["processor_limit"].is_null());
    EXPECT_TRUE(empty["governors"].empty());
    EXPECT_TRUE(empty["load_average"].is_null());
    EXPECT_EQ(empty["cpu_name"], "");
    EXPECT_FALSE(empty.contains("virtual_machine"));  // nothing told: absent, not null
    EXPECT_FALSE(empty.contains("emulated"));
}

TEST(InfoCommand, ThisMachine) {
    std::ostringstream out;
    EXPECT_EQ(run_info_command(true, out), 0);
    const nlohmann::json json = nlohmann::json::parse(out.str());
    EXPECT_EQ(json["logical_threads"], static_cast<int>(std::thread::hardware_concurrency()));
    EXPECT_NE(json["computer_name"], "");  // which name it is: in posix_only_test.cpp
    for (const char* key : {"cpu_name", "physical_cores", "base_clock_ghz", "l1_cache", "l2_cache", "l3_cache",
                            "gpu_name", "vram_mb", "ram_mb", "os_name"}) {
        // Asks for the key alone, since the values depend on the machine; a null, as for video
        // memory the driver does not tell, passes too.
        EXPECT_TRUE(json.contains(key)) << key;
    }
    // Linux always tells the kernel's architecture; whether it is this program's depends on where the
    // tests run (the ARM64 build's run under an emulator).
    EXPECT_TRUE(json["emulated"].is_boolean());
}

}  // namespace
}  // namespace pyrelite
