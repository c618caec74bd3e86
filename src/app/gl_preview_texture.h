// The preview texture as an OpenGL texture: RGBA8, one level, filled from the frame buffer.
// Every call needs the window's GL context to be current on the calling thread (the interface
// thread), and release() must run before that context goes away.
#pragma once

#include <cstdint>

#include "ui/preview_texture.h"

namespace pyrelite {

class GlPreviewTexture final : public PreviewTexture {
public:
    GlPreviewTexture() = default;
    GlPreviewTexture(const GlPreviewTexture&) = delete;
    GlPreviewTexture& operator=(const GlPreviewTexture&) = delete;
    // Deleting the texture here would need a context that may be gone: release() is explicit.
    ~GlPreviewTexture() override = default;

    void create(std::int32_t width, std::int32_t height) override;
    void upload(const std::uint8_t* rgba) override;
    void upload_rect(const std::uint8_t* rgba, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height) override;
    ImTextureID id() const override;
    std::int32_t width() const override { return width_; }
    std::int32_t height() const override { return height_; }

    // Deletes the texture, if any; id() is null afterwards.
    void release();

private:
    unsigned int texture_ = 0;  // GL texture name; 0 when there is none
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

}  // namespace pyrelite
