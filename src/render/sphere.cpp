#include "render/sphere.h"

#include <atomic>
#include <cmath>

namespace pyrelite {

bool Sphere::hit(const Ray& ray, HitRange range, HitRecord& record) const {
    const Vec3 oc = center - ray.origin;
    const double a = length_sq(ray.direction);
    const double h = dot(ray.direction, oc);
    const double c = length_sq(oc) - radius * radius;
    const double discriminant = h * h - a * c;
    if (!(discriminant >= 0.0)) return false;  // negative or not a number

    const double sq = std::sqrt(discriminant);
    double root = (h - sq) / a;
    if (root <= range.min_t || root >= range.max_t) {
        root = (h + sq) / a;
        if (root <= range.min_t || root >= range.max_t) return false;
    }

    // A fence for the compiler alone: it emits no instruction, but no value loaded before it is reused
    // after it, so the record below reads the ray and the sphere again. Without it GCC pairs the x and y
    // loads of the test above with the record's to fill the record with two-lane vector arithmetic, and
    // the pair loads, their lane shuffles and the registers held for the record weigh on the test,
    // which almost every call ends in: 49 instructions to a miss instead of 40.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    record.t = root;
    record.point = ray.at(root);
    const Vec3 outward = (record.point - center) / radius;
    record.from_outside = dot(ray.direction, outward) < 0.0;
    record.normal = record.from_outside ? outward : -outward;
    record.material = material;
    return true;
}

}  // namespace pyrelite
