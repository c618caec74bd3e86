// The program's icon, drawn in code at any size: a teal and an orange sphere, lit from the upper
// left, on a dark rounded square. The window gets it in two sizes and the installed desktop entry
// in a few more, all from this one drawing.
#pragma once

#include <cstdint>
#include <vector>

namespace pyrelite {

struct IconImage {
    int size = 0;                    // width and height in pixels
    std::vector<std::uint8_t> rgba;  // size x size pixels, red, green, blue, alpha (not premultiplied), top row first
};

// The icon at `size` x `size` pixels (at least 1), each pixel averaged over a 4 x 4 grid of samples
// so that the edges stay smooth at 16 pixels.
IconImage draw_icon(int size);

}  // namespace pyrelite
