#pragma once

#include "render/vec3.h"

namespace pyrelite {

// The direction is not normalised: t is measured in multiples of the direction's length.
struct Ray {
    Vec3 origin;
    Vec3 direction;

    Vec3 at(double t) const { return origin + t * direction; }
};

}  // namespace pyrelite
