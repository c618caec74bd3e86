#pragma once

#include <imgui.h>

namespace pyrelite {

// Where the preview image goes: its size, kept to the image's aspect within a box of the available
// width less 16 and 65 % of the available height less 40, and how far right it moves to be centred.
struct PreviewFit {
    ImVec2 size;
    float offset_x = 0;
};

PreviewFit fit_preview(ImVec2 avail, float aspect);

}  // namespace pyrelite
