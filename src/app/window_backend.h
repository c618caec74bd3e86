// The desktop window of this build and what comes with it from the system. Each system has its own
// back end, and CMake compiles exactly one: GLFW with OpenGL 3.3 and fontconfig on Linux
// (glfw_window.cpp, font_lookup.cpp), Win32 with Direct3D 11 on Windows (win32_window.cpp). The
// shell sees only PlatformWindow; main.cpp sees only this.
#pragma once

#include <string>

#include "app/platform_window.h"
#include "ui/theme.h"

namespace pyrelite {

// Opens the window hidden, with its graphics device, on the primary screen. Only the calling
// thread, the interface thread, may use it afterwards. Without a window `error` says why in one line.
OpenedWindow open_desktop_window(const WantedWindow& wanted);

// The interface's two font files as this system provides them; a path stays empty where there is none.
FontFiles find_interface_fonts();

// What the window needs of the system, for the help text: "a display and OpenGL 3.3".
extern const char* const window_requirements;

enum class Message { information, error };

// Tells the user something (lines ending in a line break): on the standard output or error stream,
// or, where a program started from the desktop has neither, in a message box.
void tell_user(const std::string& text, Message kind);

}  // namespace pyrelite
