#include "platform/terminal.h"

#include <windows.h>

namespace pyrelite {

bool is_terminal(StandardStream stream) {
    // A console answers GetConsoleMode; a pipe, a file or the NUL device does not (the C library's
    // _isatty takes NUL for a terminal).
    const HANDLE handle = GetStdHandle(stream == StandardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace pyrelite
