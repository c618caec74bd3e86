/*
 * A sphere that holds a shared handle to its material, so several spheres can use one material and
 * a hit record can carry it on.
 */
#pragma once

#include <memory>

#include "render/hittable.h"

namespace pyrelite {

class Sphere final : public Hittable {
public:
    Sphere(Vec3 center, double radius, std::shared_ptr<const Material> material)
        : center(center), radius(radius), material(std::move(material)) {}

    bool hit(const Ray& ray, HitRange range, HitRecord& record) const override;

    Vec3 center;
    double radius;  // stored as given, not clamped
    std::shared_ptr<const Material> material;
};

}  // namespace pyrelite
