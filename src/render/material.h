// What happens to a ray where it meets a surface. Materials are immutable once built and are
// shared by every worker thread without locks.
#pragma once

#include "render/hittable.h"
#include "render/rng.h"

namespace pyrelite {

class Material {
public:
    virtual ~Material() = default;
    // Returns true when the ray continues as `scattered`, filtered by `attenuation`. The caller
    // zero-fills both beforehand and ignores them on false. Every draw comes from `rng`, the
    // calling tile's own generator, so the number of draws per call is part of the image.
    virtual bool scatter(const Ray& ray_in, const HitRecord& record, Vec3& attenuation,
                         Ray& scattered, Rng& rng) const = 0;
    // Emission depends on nothing about the hit.
    virtual Vec3 emitted() const { return {}; }
};

// Diffuse. One random_direction per call.
class Lambertian final : public Material {
public:
    explicit Lambertian(Vec3 albedo) : albedo(albedo) {}
    bool scatter(const Ray& ray_in, const HitRecord& record, Vec3& attenuation, Ray& scattered,
                 Rng& rng) const override;

    Vec3 albedo;
};

// Mirror with a random perturbation; absorbs rays perturbed into the surface.
// One random_direction per call, also when roughness is 0.
class Metal final : public Material {
public:
    Metal(Vec3 albedo, double roughness) : albedo(albedo), roughness(roughness < 1.0 ? roughness : 1.0) {}
    bool scatter(const Ray& ray_in, const HitRecord& record, Vec3& attenuation, Ray& scattered,
                 Rng& rng) const override;

    Vec3 albedo;
    double roughness;  // at most 1; no lower bound
};

// Glass. No draw under total internal reflection, one uniform01 otherwise.
class Dielectric final : public Material {
public:
    explicit Dielectric(double ior) : ior(ior) {}
    bool scatter(const Ray& ray_in, const HitRecord& record, Vec3& attenuation, Ray& scattered,
                 Rng& rng) const override;

    double ior;
};

// A light source: never scatters, draws nothing.
class Emissive final : public Material {
public:
    explicit Emissive(Vec3 radiance) : radiance(radiance) {}
    bool scatter(const Ray& ray_in, const HitRecord& record, Vec3& attenuation, Ray& scattered,
                 Rng& rng) const override;
    Vec3 emitted() const override { return radiance; }

    Vec3 radiance;
};

// Diffuse with a checker pattern of square cells in the x-z plane; y plays no part.
class CheckerBoard final : public Material {
public:
    CheckerBoard(Vec3 even_color, Vec3 odd_color, double frequency)
        : even_color(even_color), odd_color(odd_color), frequency(frequency) {}
    bool scatter(const Ray& ray_in, const HitRecord& record, Vec3& attenuation, Ray& scattered,
                 Rng& rng) const override;

    Vec3 even_color;
    Vec3 odd_color;
    double frequency;
};

}  // namespace pyrelite
