#include "app/software_renderer.h"

#include <array>

namespace pyrelite {

bool is_software_renderer(std::string_view gl_renderer) {
    // Mesa's llvmpipe (also beneath zink on lavapipe) and softpipe, Mesa's classic software
    // rasteriser, and the Windows fallback renderer.
    constexpr std::array<std::string_view, 4> names{"llvmpipe", "softpipe", "Software Rasterizer", "GDI Generic"};
    for (std::string_view name : names) {
        if (gl_renderer.find(name) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace pyrelite
