// The drawing surface follows the window's size, but not at once: the window reports sizes as they
// happen (several while the user drags a border), and the frame loop applies only the last one, at
// the top of its next frame, so that a frame is never drawn half at one size and half at another.
#pragma once

#include <optional>

namespace pyrelite {

struct SurfaceSize {
    int width = 0;
    int height = 0;
    bool operator==(const SurfaceSize&) const = default;
};

class ResizeRequest {
public:
    // A size the window reported. A minimised window reports nothing worth drawing into (often
    // 0 x 0): such a report is ignored, so that the surface keeps the size it had and the restore
    // that follows brings it back.
    void note(int width, int height, bool minimised);

    // The size to apply now, if one was noted since the last call; the request is then cleared.
    std::optional<SurfaceSize> take();

private:
    std::optional<SurfaceSize> pending_;
};

}  // namespace pyrelite
