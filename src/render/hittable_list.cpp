/*
 * Finds the nearest hit in one pass: each accepted hit shortens the range for later objects, so
 * the last one accepted is nearest.
 */
#include "render/hittable_list.h"

namespace pyrelite {

bool HittableList::hit(const Ray& ray, HitRange range, HitRecord& record) const {
    double closest = range.max_t;
    bool found = false;
    HitRecord scratch;
    for (const auto& object : objects) {
        if (object->hit(ray, HitRange{range.min_t, closest}, scratch)) {
            found = true;
            closest = scratch.t;
            record = scratch;
        }
    }
    return found;
}

}  // namespace pyrelite
