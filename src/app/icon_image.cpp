#include "app/icon_image.h"

#include <algorithm>
#include <cmath>

namespace pyrelite {

namespace {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;  // premultiplied while samples are summed
};

struct Sphere {
    double cx, cy, radius;  // in units of the icon's edge, y downward
    double r, g, b;         // base colour
};

constexpr double corner_radius = 0.18;
constexpr Rgba tile{0.10, 0.10, 0.10, 1.0};
constexpr Sphere orange_sphere{0.73, 0.71, 0.17, 1.0, 0.42, 0.208};
constexpr Sphere teal_sphere{0.42, 0.44, 0.30, 0.0, 0.831, 0.667};

// Inside the unit square with rounded corners.
bool inside_tile(double u, double v) {
    const double dx = std::max({corner_radius - u, u - (1.0 - corner_radius), 0.0});
    const double dy = std::max({corner_radius - v, v - (1.0 - corner_radius), 0.0});
    return dx * dx + dy * dy <= corner_radius * corner_radius;
}

// The sphere's colour at (u, v) with a diffuse and a specular term, or nothing outside it.
bool shade_sphere(const Sphere& s, double u, double v, Rgba& out) {
    const double x = (u - s.cx) / s.radius;
    const double y = (v - s.cy) / s.radius;
    const double d2 = x * x + y * y;
    if (d2 > 1.0) return false;
    const double z = std::sqrt(1.0 - d2);
    // Light from the upper left and in front; normal (x, -y, z) with y turned upward.
    const double lx = -0.45, ly = 0.55, lz = 0.70;
    const double diffuse = std::max(0.0, x * lx + (-y) * ly + z * lz);
    const double hz = lz + 1.0;  // half vector toward a viewer straight in front
    const double hlen = std::sqrt(lx * lx + ly * ly + hz * hz);
    const double specular = std::pow(std::max(0.0, (x * lx + (-y) * ly + z * hz) / hlen), 40.0);
    const double light = 0.22 + 0.78 * diffuse;
    out.r = std::min(1.0, s.r * light + 0.8 * specular);
    out.g = std::min(1.0, s.g * light + 0.8 * specular);
    out.b = std::min(1.0, s.b * light + 0.8 * specular);
    out.a = 1.0;
    return true;
}

Rgba sample(double u, double v) {
    if (!inside_tile(u, v)) return {};
    Rgba colour = tile;
    // The teal sphere is nearer and covers the orange one where they meet.
    if (!shade_sphere(teal_sphere, u, v, colour)) shade_sphere(orange_sphere, u, v, colour);
    return colour;
}

std::uint8_t to_byte(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

}  // namespace

IconImage draw_icon(int size) {
    constexpr int grid = 4;
    IconImage icon;
    icon.size = std::max(size, 1);
    icon.rgba.resize(static_cast<std::size_t>(icon.size) * icon.size * 4);
    for (int py = 0; py < icon.size; ++py) {
        for (int px = 0; px < icon.size; ++px) {
            Rgba sum;
            for (int sy = 0; sy < grid; ++sy) {
                for (int sx = 0; sx < grid; ++sx) {
                    const double u = (px + (sx + 0.5) / grid) / icon.size;
                    const double v = (py + (sy + 0.5) / grid) / icon.size;
                    const Rgba s = sample(u, v);
                    sum.r += s.r * s.a;
                    sum.g += s.g * s.a;
                    sum.b += s.b * s.a;
                    sum.a += s.a;
                }
            }
            std::uint8_t* pixel = &icon.rgba[(static_cast<std::size_t>(py) * icon.size + px) * 4];
            const double alpha = sum.a / (grid * grid);
            // Colours are stored straight, as window systems expect them: divide the coverage out.
            const double unpremultiply = sum.a > 0.0 ? 1.0 / sum.a : 0.0;
            pixel[0] = to_byte(sum.r * unpremultiply);
            pixel[1] = to_byte(sum.g * unpremultiply);
            pixel[2] = to_byte(sum.b * unpremultiply);
            pixel[3] = to_byte(alpha);
        }
    }
    return icon;
}

}  // namespace pyrelite
