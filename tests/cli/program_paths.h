// Where the runner's process tests find the programs they start. Only program_paths.cpp is compiled
// with the build folder's paths, so that a clone in another folder compiles that one file again, not
// the tests that use them.
#pragma once

#include <filesystem>

namespace pyrelite::testing {

std::filesystem::path cli_program_path();  // the pyrelite-cli this build made

// The library preloaded into the runner to make the machine seem to sleep through every timed
// interval; empty where there is none (a statically linked runner cannot be given other clocks).
std::filesystem::path suspend_shim_path();

}  // namespace pyrelite::testing
