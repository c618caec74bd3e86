// Vec3: three doubles for points, directions and linear colours.
//
// Every operation is written out in the exact order of its arithmetic. The benchmark image must
// be bit-identical on every machine, so the order in which doubles are combined is part of the
// contract: do not "simplify" v / s into per-component divisions, or reorder a sum.
#pragma once

#include <cmath>

namespace pyrelite {

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Vec3 operator-(const Vec3& v) { return {-v.x, -v.y, -v.z}; }
inline Vec3 operator+(const Vec3& u, const Vec3& v) { return {u.x + v.x, u.y + v.y, u.z + v.z}; }
inline Vec3 operator-(const Vec3& u, const Vec3& v) { return {u.x - v.x, u.y - v.y, u.z - v.z}; }
inline Vec3 operator*(double s, const Vec3& v) { return {s * v.x, s * v.y, s * v.z}; }
inline Vec3 operator*(const Vec3& v, double s) { return {v.x * s, v.y * s, v.z * s}; }
// Division is a multiplication by the reciprocal, not three divisions: the two round differently.
inline Vec3 operator/(const Vec3& v, double s) { return v * (1.0 / s); }
// Component-wise product: filters a colour by an attenuation.
inline Vec3 operator*(const Vec3& u, const Vec3& v) { return {u.x * v.x, u.y * v.y, u.z * v.z}; }

inline Vec3& operator+=(Vec3& u, const Vec3& v) {
    u = u + v;
    return u;
}

inline double dot(const Vec3& u, const Vec3& v) { return u.x * v.x + u.y * v.y + u.z * v.z; }

inline Vec3 cross(const Vec3& u, const Vec3& v) {
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

inline double length_sq(const Vec3& v) { return dot(v, v); }
inline double length(const Vec3& v) { return std::sqrt(length_sq(v)); }
// Never called with a zero vector.
inline Vec3 normalized(const Vec3& v) { return v / length(v); }

inline bool is_near_zero(const Vec3& v) {
    constexpr double eps = 1e-8;
    return std::fabs(v.x) < eps && std::fabs(v.y) < eps && std::fabs(v.z) < eps;
}

// n must be a unit normal.
inline Vec3 reflect(const Vec3& v, const Vec3& n) { return v - (2.0 * dot(v, n)) * n; }

// uv and n are unit vectors; ratio is incident index over transmitted index.
inline Vec3 refract(const Vec3& uv, const Vec3& n, double ratio) {
    const double cos_theta = std::fmin(dot(-uv, n), 1.0);
    const Vec3 perp = ratio * (uv + cos_theta * n);
    const Vec3 parallel = -std::sqrt(std::fabs(1.0 - length_sq(perp))) * n;
    return perp + parallel;
}

}  // namespace pyrelite
