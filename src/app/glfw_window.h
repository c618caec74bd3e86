// The window on Linux desktops: GLFW for the window, its events and its content scale, an OpenGL
// 3.3 core context with double buffering and vertical sync, and the library's GLFW and OpenGL 3
// back ends.
#pragma once

#include "app/platform_window.h"

namespace pyrelite {

// Opens the window hidden, centred on the primary monitor, with its GL context current on the
// calling thread, which must then be the only one to use it. Fails without a display, without a
// window or without an OpenGL 3.3 core context; `error` then says which.
OpenedWindow open_glfw_window(const WantedWindow& wanted);

}  // namespace pyrelite
