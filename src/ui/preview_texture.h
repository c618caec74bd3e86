// The GPU texture that shows the frame buffer in the preview panel. Each window shell provides its
// own (an OpenGL texture on Linux, a Direct3D 11 texture on Windows, a fake in the tests); the
// panels only create, fill and draw it.
#pragma once

#include <cstdint>

#include <imgui.h>

namespace pyrelite {

class PreviewTexture {
public:
    virtual ~PreviewTexture() = default;

    // Replaces any previous texture with a new RGBA8 one of this size. On failure there is no
    // texture afterwards (id() is null) and the recorded size keeps its old values.
    virtual void create(std::int32_t width, std::int32_t height) = 0;
    // Fills the whole texture from width x height x 4 bytes of RGBA, top row first.
    virtual void upload(const std::uint8_t* rgba) = 0;
    // Fills one rectangle of the texture from the same place of such a buffer.
    virtual void upload_rect(const std::uint8_t* rgba, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height) = 0;

    virtual ImTextureID id() const = 0;  // null while there is no texture
    virtual std::int32_t width() const = 0;
    virtual std::int32_t height() const = 0;
};

}  // namespace pyrelite
