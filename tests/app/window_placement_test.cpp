#include "app/window_placement.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

TEST(WindowPlacement, TheDesignSizeTimesTheScaleCappedToTheUsableAreaAndCentred) {
    struct Case {
        ScreenRect work_area;
        float scale;
        FrameExtents frame;
        WindowRect expected;
    } cases[] = {
        {{0, 0, 1920, 1080}, 1.0f, {}, {160, 90, 1600, 900}},
        {{0, 0, 2560, 1440}, 1.5f, {}, {80, 45, 2400, 1350}},
        {{0, 0, 3840, 2160}, 2.0f, {}, {320, 180, 3200, 1800}},
        {{0, 0, 1600, 900}, 1.0f, {}, {0, 0, 1600, 900}},
        // Screens smaller than the design: the window takes the whole usable area, never less than its origin.
        {{0, 0, 1366, 768}, 1.0f, {}, {0, 0, 1366, 768}},
        {{0, 0, 1280, 720}, 1.0f, {}, {0, 0, 1280, 720}},
        {{0, 0, 1920, 1080}, 2.0f, {}, {0, 0, 1920, 1080}},
        {{0, 0, 1920, 1080}, 1.25f, {}, {0, 0, 1920, 1080}},  // 2000 x 1125 wanted
        // A panel at the top and a window manager's title bar and borders.
        {{0, 32, 1366, 736}, 1.0f, {1, 28, 1, 1}, {1, 60, 1364, 707}},
        {{0, 32, 1920, 1048}, 1.0f, {4, 30, 4, 4}, {160, 119, 1600, 900}},
        // A second screen beside the first, and one left of and above the desktop's origin.
        {{1920, 0, 1920, 1080}, 1.0f, {}, {2080, 90, 1600, 900}},
        {{-1280, -200, 1280, 720}, 1.0f, {}, {-1280, -200, 1280, 720}},
        // Odd differences: the extra pixel goes to the right and the bottom.
        {{0, 0, 1603, 903}, 1.0f, {}, {1, 1, 1600, 900}},
        // Nothing left for the client area: one pixel, at the area's origin.
        {{10, 20, 4, 4}, 1.0f, {3, 3, 3, 3}, {13, 23, 1, 1}},
    };
    for (const Case& c : cases) {
        const WindowRect r = place_window(c.work_area, 1600, 900, c.scale, c.frame);
        EXPECT_EQ(r.x, c.expected.x) << c.work_area.width << " x " << c.work_area.height << " at scale " << c.scale;
        EXPECT_EQ(r.y, c.expected.y) << c.work_area.width << " x " << c.work_area.height << " at scale " << c.scale;
        EXPECT_EQ(r.width, c.expected.width) << c.work_area.width << " x " << c.work_area.height << " at scale " << c.scale;
        EXPECT_EQ(r.height, c.expected.height) << c.work_area.width << " x " << c.work_area.height << " at scale " << c.scale;
    }
}

}  // namespace
}  // namespace pyrelite
