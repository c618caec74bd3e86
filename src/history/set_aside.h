// Moving a file that cannot be read as a history out of the way, so that writing a new history
// never destroys it.
#pragma once

#include <string>

namespace pyrelite {

// Renames `path` to `path` + ".bad-YYYYMMDD-HHMMSS" (local time), with "-2", "-3", ... appended when
// that name is taken. Returns the new name, or an empty text when the file could not be moved.
std::string set_aside(const std::string& path);

}  // namespace pyrelite
