#pragma once

#include <memory>
#include <vector>

#include "render/hittable.h"

namespace pyrelite {

// A flat list walked in order on every query. There is deliberately no acceleration structure:
// the benchmark's work is defined as testing every object of the list.
class HittableList final : public Hittable {
public:
    void add(std::shared_ptr<const Hittable> object) { objects.push_back(std::move(object)); }

    // Ties go to the object added first: later objects are tested against a range that ends
    // strictly before the nearest hit so far.
    bool hit(const Ray& ray, HitRange range, HitRecord& record) const override;

    std::vector<std::shared_ptr<const Hittable>> objects;
};

}  // namespace pyrelite
