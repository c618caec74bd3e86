// What a ray can hit, and the record of the nearest hit found so far.
#pragma once

#include <memory>

#include "render/ray.h"
#include "render/vec3.h"

namespace pyrelite {

class Material;

// The open interval of ray parameters in which a hit counts: min_t < t < max_t.
struct HitRange {
    double min_t = 0.0;
    double max_t = 0.0;
};

struct HitRecord {
    Vec3 point;
    Vec3 normal;  // unit length, always facing against the incoming ray
    // A shared handle, not a plain pointer: storing it is an atomic reference-count update, and
    // that cost is part of the fixed work the benchmark measures.
    std::shared_ptr<const Material> material;
    double t = 0.0;
    bool from_outside = false;
};

class Hittable {
public:
    virtual ~Hittable() = default;
    // On true, record describes a hit with t inside range; on false, record is left untouched.
    virtual bool hit(const Ray& ray, HitRange range, HitRecord& record) const = 0;
};

}  // namespace pyrelite
