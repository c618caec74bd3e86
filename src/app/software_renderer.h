// Whether OpenGL is drawn by the processor rather than a graphics card.
//
// Under a virtual display, in many virtual machines and over some remote desktops Mesa renders on
// the CPU (llvmpipe or softpipe), and every pixel the interface fills costs processor time that a
// running benchmark's workers would otherwise get. Such a renderer is given the cheaper choices
// where they look the same.
#pragma once

#include <string_view>

namespace pyrelite {

// True for the GL_RENDERER strings of the known software rasterisers.
bool is_software_renderer(std::string_view gl_renderer);

}  // namespace pyrelite
