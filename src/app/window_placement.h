// Where the window goes: centred on the primary screen.
#pragma once

namespace pyrelite {

struct ScreenRect {
    int x = 0;  // the screen's origin on the desktop (non-zero for a second screen)
    int y = 0;
    int width = 0;
    int height = 0;
};

struct WindowOrigin {
    int x = 0;
    int y = 0;
};

// The origin that centres a window of `width` x `height` on `screen`. The halves are truncated toward
// zero, so a screen smaller than the window gives a negative offset and the window overhangs all
// sides by the same amount, rounded toward the screen's origin.
WindowOrigin centred_origin(const ScreenRect& screen, int width, int height);

}  // namespace pyrelite
