#include "app/resize_request.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

TEST(ResizeRequest, NothingToApplyBeforeTheWindowReportsASize) {
    ResizeRequest request;
    EXPECT_FALSE(request.take().has_value());
}

TEST(ResizeRequest, SeveralReportsBetweenFramesGiveOneResizeToTheLastSize) {
    ResizeRequest request;
    request.note(1700, 950, false);
    request.note(1800, 1000, false);
    request.note(1024, 768, false);
    EXPECT_EQ(request.take(), (SurfaceSize{1024, 768}));
    // Applied once: the next frame has nothing to do.
    EXPECT_FALSE(request.take().has_value());
}

TEST(ResizeRequest, AMinimisedWindowLeavesTheSurfaceAloneAndTheRestoreResizesIt) {
    ResizeRequest request;
    request.note(0, 0, true);
    request.note(1600, 900, true);  // some systems report the old size while minimised
    EXPECT_FALSE(request.take().has_value());

    request.note(1600, 900, false);
    request.note(0, 0, true);  // minimised again before the next frame: the restore still counts
    EXPECT_EQ(request.take(), (SurfaceSize{1600, 900}));
}

TEST(ResizeRequest, AnEmptySizeIsNeverApplied) {
    ResizeRequest request;
    request.note(1280, 720, false);
    request.note(0, 720, false);
    request.note(1280, 0, false);
    request.note(-5, -5, false);
    EXPECT_EQ(request.take(), (SurfaceSize{1280, 720}));
}

}  // namespace
}  // namespace pyrelite
