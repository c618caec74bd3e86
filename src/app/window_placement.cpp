#include "app/window_placement.h"

namespace pyrelite {

WindowOrigin centred_origin(const ScreenRect& screen, int width, int height) {
    // Integer division truncates toward zero, as the placement rule asks, also for negative offsets.
    return WindowOrigin{screen.x + (screen.width - width) / 2, screen.y + (screen.height - height) / 2};
}

}  // namespace pyrelite
