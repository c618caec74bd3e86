// Race-free sharing of the frame buffer.
//
// Workers store finished pixels while the interface copies the whole buffer; neither waits for the
// other. Both sides go through relaxed atomic byte accesses, which compile to plain loads and
// stores but make the concurrent access well defined. A copy may show a pixel partly written.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace pyrelite {

inline void store_pixel_byte(std::uint8_t* dst, std::uint8_t value) {
    std::atomic_ref<std::uint8_t>(*dst).store(value, std::memory_order_relaxed);
}

// Copies `count` bytes of a frame buffer that workers may be writing to.
inline void copy_frame_pixels(const std::uint8_t* src, std::uint8_t* dst, std::size_t count) {
    auto* shared = const_cast<std::uint8_t*>(src);  // atomic_ref needs a non-const object; only loads follow
    for (std::size_t i = 0; i < count; ++i) {
        dst[i] = std::atomic_ref<std::uint8_t>(shared[i]).load(std::memory_order_relaxed);
    }
}

}  // namespace pyrelite
