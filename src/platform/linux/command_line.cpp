#include "platform/command_line.h"

namespace pyrelite {

// Linux hands over the bytes as typed; the program takes them as UTF-8, as the system's locales are.
std::vector<std::string> program_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace pyrelite
