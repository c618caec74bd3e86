// Build tool: writes the program's icon as a PNG file of the given size, for the desktop entry.
// Usage: pyrelite-icon-png SIZE FILE
#include <cstdlib>
#include <iostream>
#include <string>

#include <stb_image_write.h>

#include "app/icon_image.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: pyrelite-icon-png SIZE FILE\n";
        return 2;
    }
    const int size = std::atoi(argv[1]);
    if (size < 1 || size > 1024) {
        std::cerr << "pyrelite-icon-png: size must be 1 to 1024\n";
        return 2;
    }
    const pyrelite::IconImage icon = pyrelite::draw_icon(size);
    if (!stbi_write_png(argv[2], icon.size, icon.size, 4, icon.rgba.data(), icon.size * 4)) {
        std::cerr << "pyrelite-icon-png: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
