#include "app/window_placement.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

struct PlacementCase {
    ScreenRect screen;
    int expected_x;
    int expected_y;
};

TEST(WindowPlacement, CentresThe1600By900WindowOnThePrimaryScreen) {
    const PlacementCase cases[] = {
        {{0, 0, 1920, 1080}, 160, 90},
        {{0, 0, 2560, 1440}, 480, 270},
        {{0, 0, 1600, 900}, 0, 0},
        // Smaller screens: the window overhangs, by half the difference, truncated toward zero.
        {{0, 0, 1280, 720}, -160, -90},
        {{0, 0, 1599, 899}, 0, 0},
        {{0, 0, 1597, 897}, -1, -1},
        {{0, 0, 1601, 901}, 0, 0},
        {{0, 0, 1603, 903}, 1, 1},
        // A primary screen that does not start at the desktop's origin.
        {{1920, 0, 1920, 1080}, 2080, 90},
        {{-1280, -200, 1280, 720}, -1440, -290},
    };
    for (const PlacementCase& c : cases) {
        const WindowOrigin origin = centred_origin(c.screen, 1600, 900);
        EXPECT_EQ(origin.x, c.expected_x) << "screen " << c.screen.width << " x " << c.screen.height << " at "
                                          << c.screen.x << ", " << c.screen.y;
        EXPECT_EQ(origin.y, c.expected_y) << "screen " << c.screen.width << " x " << c.screen.height << " at "
                                          << c.screen.x << ", " << c.screen.y;
    }
}

}  // namespace
}  // namespace pyrelite
