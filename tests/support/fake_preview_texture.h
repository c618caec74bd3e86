// A preview texture in memory: it keeps what was uploaded, so that tests can compare it with the
// frame, and counts the uploads of each kind.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "ui/preview_texture.h"

namespace pyrelite::testing {

class FakePreviewTexture final : public PreviewTexture {
public:
    void create(std::int32_t width, std::int32_t height) override {
        width_ = width;
        height_ = height;
        pixels.assign(static_cast<std::size_t>(width) * height * 4, 0xAB);  // not zero: a new texture holds anything
        ++creations;
    }
    void upload(const std::uint8_t* rgba) override {
        std::memcpy(pixels.data(), rgba, pixels.size());
        ++whole_uploads;
    }
    void upload_rect(const std::uint8_t* rgba, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height) override {
        for (std::int32_t row = y; row < y + height; ++row) {
            const std::size_t offset = 4 * (static_cast<std::size_t>(row) * width_ + x);
            std::memcpy(pixels.data() + offset, rgba + offset, 4 * static_cast<std::size_t>(width));
        }
        ++rect_uploads;
    }
    ImTextureID id() const override { return creations ? reinterpret_cast<ImTextureID>(std::uintptr_t{1}) : nullptr; }
    std::int32_t width() const override { return width_; }
    std::int32_t height() const override { return height_; }

    std::vector<std::uint8_t> pixels;
    int creations = 0;
    int whole_uploads = 0;
    int rect_uploads = 0;

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

}  // namespace pyrelite::testing
