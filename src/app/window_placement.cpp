/*
 * Takes the frame off the work area, scales the design, limits each side to the room left and
 * centres what remains.
 */
#include "app/window_placement.h"

#include <algorithm>
#include <cmath>

namespace pyrelite {

WindowRect place_window(const ScreenRect& work_area, int design_width, int design_height, float scale,
                        const FrameExtents& frame) {
    // The room for the client area once the frame is drawn around it.
    const int room_x = work_area.x + frame.left;
    const int room_y = work_area.y + frame.top;
    const int room_width = work_area.width - frame.left - frame.right;
    const int room_height = work_area.height - frame.top - frame.bottom;
    const int wanted_width = static_cast<int>(std::lround(design_width * static_cast<double>(scale)));
    const int wanted_height = static_cast<int>(std::lround(design_height * static_cast<double>(scale)));
    WindowRect rect;
    // Each side is limited on its own, so the design's proportions may change: 2000 x 1125 wanted
    // in 1920 x 1010 gives 1920 x 1010. The outer max covers a room of zero or less.
    rect.width = std::max(1, std::min(wanted_width, room_width));
    rect.height = std::max(1, std::min(wanted_height, room_height));
    rect.x = room_x + std::max(0, (room_width - rect.width) / 2);
    rect.y = room_y + std::max(0, (room_height - rect.height) / 2);
    return rect;
}

}  // namespace pyrelite
