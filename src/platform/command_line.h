// The program's arguments as UTF-8 text, the program's text on every system.
#pragma once

#include <string>
#include <vector>

namespace pyrelite {

// The arguments the program was started with, its own name first, as main() received them. On Linux
// that is argv as it is. On Windows argv holds the command line converted to the system's ANSI code
// page, where a character outside it (a "✓", any letter of another alphabet) became "?": there the
// command line is taken again from the system in UTF-16 and converted, and argc and argv are unused.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace pyrelite
