/*
 * Turns the two directory macros set by the build into filesystem paths, reading them as UTF-8.
 */
#include "support/test_data.h"

#include "platform/utf8_path.h"

namespace pyrelite::testing {

std::filesystem::path test_data_dir() {
    return path_from_utf8(PYRELITE_TEST_DATA_DIR);
}

std::filesystem::path golden_data_dir() {
    return path_from_utf8(PYRELITE_GOLDEN_DIR);
}

}  // namespace pyrelite::testing
