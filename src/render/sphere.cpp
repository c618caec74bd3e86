#include "render/sphere.h"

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

    record.t = root;
    record.point = ray.at(root);
    const Vec3 outward = (record.point - center) / radius;
    record.from_outside = dot(ray.direction, outward) < 0.0;
    record.normal = record.from_outside ? outward : -outward;
    record.material = material;
    return true;
}

}  // namespace pyrelite
