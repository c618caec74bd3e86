#include "platform/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/windows/wide_text.h"

namespace pyrelite {

std::vector<std::string> program_arguments(int argc, char** argv) {
    // Split as the C library splits argv (quotes, backslashes before quotes), but from the UTF-16 text.
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    // Only when the system cannot split its own command line (out of memory): the ANSI arguments are
    // still right for every ASCII character.
    if (words == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) arguments.push_back(utf8_from_wide(words[i]));
    LocalFree(words);
    return arguments;
}

}  // namespace pyrelite
