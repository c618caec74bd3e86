// Where the window goes and how large it is: the design's 1600 x 900 pixels at 96 DPI, grown with
// the interface scale, but never larger than the screen's usable area (without task bars and
// panels) and never beginning above or left of it, so that its title and its left edge are always
// on the screen; centred in that area.
#pragma once

namespace pyrelite {

struct ScreenRect {
    int x = 0;  // the area's origin on the desktop (non-zero for a second screen or a panel)
    int y = 0;
    int width = 0;
    int height = 0;
};

// What the window manager adds around the window's client area (title bar, borders), in pixels.
struct FrameExtents {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The client area's rectangle on the desktop.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The client area for a design of `design_width` x `design_height` at `scale` in the usable area
// `work_area`, its frame included in what must fit. Sizes are rounded to whole pixels and are at
// least 1; halves of odd differences go to the right and the bottom.
WindowRect place_window(const ScreenRect& work_area, int design_width, int design_height, float scale,
                        const FrameExtents& frame = {});

}  // namespace pyrelite
