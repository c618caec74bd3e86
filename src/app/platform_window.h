// The window the interface lives in, together with its graphics device and the user-interface
// library's two back ends for them. The shell drives it; one implementation exists per platform
// (GLFW with OpenGL 3.3 on Linux, Win32 with Direct3D 11 on Windows), and tests drive the shell
// through a fake one.
#pragma once

#include <memory>
#include <string>

#include <imgui.h>

#include "ui/preview_texture.h"

namespace pyrelite {

class PlatformWindow {
public:
    virtual ~PlatformWindow() = default;

    // The window's content scale: 1.0 at 96 DPI.
    virtual float content_scale() const = 0;
    // The content scale changed since the last call (the window went to a monitor of another DPI).
    virtual bool take_scale_change() = 0;
    // Sizes and places the window for the interface at `scale` on the monitor it is on.
    virtual void fit_to_scale(float scale) = 0;

    // The window is created hidden, so that it first appears at its final place.
    virtual void show() = 0;

    // Connects the current library context to the window and the device, and disconnects it.
    virtual void init_backends() = 0;
    virtual void shutdown_backends() = 0;

    // Handles the events already waiting, without blocking. A back end may leave some waiting for
    // the next frame, where its library back end would otherwise miss an input state.
    virtual void poll_events() = 0;
    // Handles events as they come for up to `seconds`; returns early after the first batch. An
    // infinite time waits for the first batch however long it takes.
    virtual void wait_events(double seconds) = 0;
    // Input or expose events handled since the last call: a frame should follow soon.
    virtual bool take_input_seen() = 0;
    // The user asked to close the window.
    virtual bool close_requested() const = 0;
    // Withdraws the user's request to close, so that the program can ask first (a run would be
    // lost). A window that cannot stay (destroyed by another hand) keeps its request.
    virtual void keep_open() = 0;

    // Resizes the drawing surface to the last size the window reported, if it reported one since.
    virtual void apply_pending_resize() = 0;
    // The back ends' part of starting a library frame (display size, input, font texture).
    virtual void begin_frame() = 0;
    // The library's fonts were built anew: the font texture is made again from them.
    virtual void fonts_changed() = 0;
    // Clears the surface to the window background and draws the library's draw data.
    virtual void render(ImDrawData* draw_data) = 0;
    // Shows the drawn frame (double buffering, synchronised with the display where it can be).
    virtual void present() = 0;

    // The preview texture, valid until release_graphics().
    virtual PreviewTexture& preview_texture() = 0;
    // Frees the device's objects (the preview texture) while the device still exists.
    virtual void release_graphics() = 0;
};

// What the program asks of its window. The size is the design's, in pixels at 96 DPI: the window is
// that times the interface scale, as far as the screen's usable area allows.
struct WantedWindow {
    std::string title;
    std::string class_name;  // the window class the desktop groups and matches the program by
    int width = 0;
    int height = 0;
};

// What opening a window gives: the window, or why there is none (one line naming what is missing:
// the display, the window or the graphics context).
struct OpenedWindow {
    std::unique_ptr<PlatformWindow> window;
    std::string error;
};

}  // namespace pyrelite
