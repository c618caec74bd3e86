// Where the tests find the files of the source tree they read: the sample system files under
// tests/data and the reference digests under data/golden. Only test_data.cpp is compiled with the
// tree's location, so that a clone in another folder compiles that one file again, not every test.
#pragma once

#include <filesystem>
#include <string>

namespace pyrelite::testing {

std::filesystem::path test_data_dir();    // tests/data
std::filesystem::path golden_data_dir();  // data/golden

// tests/data/sysinfo/NAME: a sample machine's /proc and /sys, as the system probes read them.
inline std::filesystem::path sample_machine(const std::string& name) {
    return test_data_dir() / "sysinfo" / name;
}

}  // namespace pyrelite::testing
