/*
 * Gives the process tests two paths fixed when this file is compiled, one possibly empty.
 */
#include "program_paths.h"

namespace pyrelite::testing {

std::filesystem::path cli_program_path() {
    return PYRELITE_CLI_PATH;
}

std::filesystem::path suspend_shim_path() {
#ifdef PYRELITE_SUSPEND_SHIM_PATH
    return PYRELITE_SUSPEND_SHIM_PATH;
#else
    return {};
#endif
}

}  // namespace pyrelite::testing
