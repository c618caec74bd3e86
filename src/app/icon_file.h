// The program's icon as a Windows icon file (.ico), the form the resource compiler puts into the
// executable as an icon group: Windows picks the image nearest the size it needs (16 pixels in a
// title bar at 96 DPI, 24 at 144, 32 in the task switcher, 256 in Explorer's large view).
#pragma once

#include <cstdint>
#include <vector>

#include "app/icon_image.h"

namespace pyrelite {

// An icon file holding `images` in the order given, each stored as a 32-bit bitmap with its alpha
// channel, plus the 1-bit mask that readers without alpha use (a set bit where the icon is fully
// transparent). Every image must be square and 1 to 256 pixels wide; throws std::invalid_argument
// otherwise, or when there is no image.
std::vector<std::uint8_t> encode_icon_file(const std::vector<IconImage>& images);

}  // namespace pyrelite
