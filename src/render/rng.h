// Rng: one MT19937 generator with the benchmark's own conversion to doubles.
//
// Every random decision of the benchmark (the scene layout, the sample offsets, every bounce) is
// drawn from an Rng with a fixed seed, in a fixed order. Changing the generator, the conversion
// or the order of any draw builds a different scene and renders a different image.
//
// Everything here is inline: it runs several times per bounce in the innermost loop.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "render/vec3.h"

namespace pyrelite {

class Rng {
public:
    explicit Rng(std::uint32_t seed) {
        state_[0] = seed;
        for (std::uint32_t i = 1; i < state_size; ++i) {
            const std::uint32_t prev = state_[i - 1];
            state_[i] = 1812433253u * (prev ^ (prev >> 30)) + i;
        }
        index_ = state_size;  // the first draw twists the whole state
    }

    std::uint32_t next_u32() {
        if (index_ >= state_size) twist();
        std::uint32_t y = state_[index_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }

private:
    static constexpr std::uint32_t state_size = 624;
    static constexpr std::uint32_t shift = 397;

    void twist() {
        constexpr std::uint32_t upper = 0x80000000u;
        constexpr std::uint32_t lower = 0x7FFFFFFFu;
        for (std::uint32_t i = 0; i < state_size; ++i) {
            const std::uint32_t y = (state_[i] & upper) | (state_[(i + 1) % state_size] & lower);
            std::uint32_t next = state_[(i + shift) % state_size] ^ (y >> 1);
            if (y & 1u) next ^= 0x9908B0DFu;
            state_[i] = next;
        }
        index_ = 0;
    }

    std::array<std::uint32_t, state_size> state_;
    std::uint32_t index_;
};

// A double in [0, 1) from two outputs: the first goes into the low bits, the second into the high
// bits, and the upper 53 bits of the 64-bit number g1·2^32 + g0 are kept. Never 1.0.
inline double unit_double(std::uint32_t g0, std::uint32_t g1) {
    const std::uint64_t bits = (std::uint64_t{g1} << 21) | (g0 >> 11);
    return static_cast<double>(bits) * 0x1p-53;
}

inline double uniform01(Rng& rng) {
    const std::uint32_t g0 = rng.next_u32();
    const std::uint32_t g1 = rng.next_u32();
    return unit_double(g0, g1);
}

inline double uniform(Rng& rng, double lo, double hi) { return lo + (hi - lo) * uniform01(rng); }

// The components are drawn z first, then y, then x.
inline Vec3 random_vec3(Rng& rng) {
    const double z = uniform01(rng);
    const double y = uniform01(rng);
    const double x = uniform01(rng);
    return {x, y, z};
}

inline Vec3 random_vec3(Rng& rng, double lo, double hi) {
    const double z = uniform(rng, lo, hi);
    const double y = uniform(rng, lo, hi);
    const double x = uniform(rng, lo, hi);
    return {x, y, z};
}

// A uniformly distributed unit vector by rejection from the cube [-1, 1)^3; again z is drawn first.
inline Vec3 random_direction(Rng& rng) {
    for (;;) {
        const double z = uniform(rng, -1.0, 1.0);
        const double y = uniform(rng, -1.0, 1.0);
        const double x = uniform(rng, -1.0, 1.0);
        const double s = x * x + y * y + z * z;
        if (s < 1.0) return Vec3{x, y, z} * (1.0 / std::sqrt(s));
    }
}

}  // namespace pyrelite
