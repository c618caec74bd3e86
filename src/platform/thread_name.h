// Naming the calling thread, so that debuggers, profilers and process viewers tell the benchmark's
// threads apart.
#pragma once

#include <string_view>

namespace pyrelite {

// Best effort: a system that keeps shorter names than `name` keeps its first characters (Linux keeps
// 15 bytes), and a system that cannot name threads leaves the name alone.
void name_this_thread(std::string_view name);

}  // namespace pyrelite
