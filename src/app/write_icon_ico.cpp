// Build tool: writes the program's icon as a Windows icon file holding the given sizes, for the
// executable's resources.
// Usage: pyrelite-icon-ico FILE SIZE...
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>

#include "app/icon_file.h"
#include "app/icon_image.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: pyrelite-icon-ico FILE SIZE...\n";
        return 2;
    }
    std::vector<pyrelite::IconImage> images;
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 256) {
            std::cerr << "pyrelite-icon-ico: sizes must be 1 to 256, not '" << argv[i] << "'\n";
            return 2;
        }
        images.push_back(pyrelite::draw_icon(size));
    }
    const std::vector<std::uint8_t> bytes = pyrelite::encode_icon_file(images);
    std::ofstream file(argv[1], std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::cerr << "pyrelite-icon-ico: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
