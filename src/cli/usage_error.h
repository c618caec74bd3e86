// How every command refuses what it was asked: one line naming the problem and where to read more,
// and the status that says nothing was started.
#pragma once

#include <ostream>
#include <string_view>

namespace pyrelite {

// Writes "pyrelite-cli: MESSAGE. See 'pyrelite-cli COMMAND --help'." on `err` (COMMAND empty: the
// program's own help) and returns exit_status::usage.
int usage_error(std::ostream& err, std::string_view command, std::string_view message);

}  // namespace pyrelite
