/*
 * Decides whether a ray goes on from a hit, in which direction and with what colour filter. The
 * two diffuse materials share one direction sampler, while metal and glass work from the
 * normalised incoming direction. Scattered rays start exactly at the hit point, so only the lower
 * end of the caller's range keeps them off the surface they leave.
 */
#include "render/material.h"

#include <cmath>
#include <cstdint>

#include "render/exact_math.h"

namespace pyrelite {

namespace {

// n plus a random unit vector; a sum that nearly cancels would give a degenerate ray, so it
// falls back to the normal.
Vec3 diffuse_direction(const Vec3& n, Rng& rng) {
    // Adding a unit vector to the unit normal weights directions by their cosine to it, so callers
    // use the plain colour as attenuation.
    const Vec3 d = n + random_direction(rng);
    return is_near_zero(d) ? n : d;
}

// Both sides of a surface share r0: ratios 1/1.5 and 1.5 give 0.2 and -0.2, both squared to 0.04.
double schlick(double cos_theta, double ratio) {
    double r0 = (1.0 - ratio) / (1.0 + ratio);
    r0 = r0 * r0;
    return r0 + (1.0 - r0) * exact_pow5(1.0 - cos_theta);
}

}  // namespace

bool Lambertian::scatter(const Ray&, const HitRecord& record, Vec3& attenuation, Ray& scattered,
                         Rng& rng) const {
    scattered = Ray{record.point, diffuse_direction(record.normal, rng)};
    attenuation = albedo;
    return true;
}

bool CheckerBoard::scatter(const Ray&, const HitRecord& record, Vec3& attenuation, Ray& scattered,
                           Rng& rng) const {
    // floor, not a bare cast, keeps cells equally wide across zero: at frequency 1, x = -0.5 is
    // cell -1, not 0.
    const auto i = static_cast<std::int32_t>(std::floor(frequency * record.point.x));
    const auto k = static_cast<std::int32_t>(std::floor(frequency * record.point.z));
    attenuation = ((i + k) & 1) == 0 ? even_color : odd_color;
    scattered = Ray{record.point, diffuse_direction(record.normal, rng)};
    return true;
}

bool Metal::scatter(const Ray& ray_in, const HitRecord& record, Vec3& attenuation, Ray& scattered,
                    Rng& rng) const {
    const Vec3 u = normalized(ray_in.direction);
    const Vec3 r = reflect(u, record.normal);
    const Vec3 d = normalized(r) + roughness * random_direction(rng);
    scattered = Ray{record.point, d};
    attenuation = albedo;
    return dot(d, record.normal) > 0.0;
}

bool Dielectric::scatter(const Ray& ray_in, const HitRecord& record, Vec3& attenuation,
                         Ray& scattered, Rng& rng) const {
    attenuation = Vec3{1.0, 1.0, 1.0};
    const double ratio = record.from_outside ? 1.0 / ior : ior;
    const Vec3 u = normalized(ray_in.direction);
    // Rounding can push the dot product above 1, which would make the square root below not a
    // number.
    const double cos_theta = std::fmin(dot(-u, record.normal), 1.0);
    const double sin_theta = std::sqrt(1.0 - cos_theta * cos_theta);

    Vec3 direction;
    if (ratio * sin_theta > 1.0) {
        direction = reflect(u, record.normal);  // total internal reflection: no draw
    } else {
        const double reflectance = schlick(cos_theta, ratio);
        const double p_r = uniform01(rng);
        direction = reflectance > p_r ? reflect(u, record.normal) : refract(u, record.normal, ratio);
    }
    scattered = Ray{record.point, direction};
    return true;
}

bool Emissive::scatter(const Ray&, const HitRecord&, Vec3&, Ray&, Rng&) const { return false; }

}  // namespace pyrelite
