/*
 * Keeps only the latest usable size: 800 x 600 then 1024 x 768 yields 1024 x 768 once, then
 * nothing.
 */
#include "app/resize_request.h"

namespace pyrelite {

void ResizeRequest::note(int width, int height, bool minimised) {
    if (minimised || width <= 0 || height <= 0) return;
    pending_ = SurfaceSize{width, height};
}

std::optional<SurfaceSize> ResizeRequest::take() {
    std::optional<SurfaceSize> size = pending_;
    pending_.reset();
    return size;
}

}  // namespace pyrelite
