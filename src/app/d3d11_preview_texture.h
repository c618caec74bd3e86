// The preview texture as a Direct3D 11 texture: RGBA8 in the frame buffer's byte order, one level,
// in the GPU's own memory (default usage) and filled with UpdateSubresource, never mapped, with a
// shader view over the whole of it that the library's Direct3D 11 back end draws as the image.
// Every call comes from the interface thread, which owns the device's immediate context, and
// release() must run before the device goes away.
#pragma once

#include <cstdint>

#include "ui/preview_texture.h"

struct ID3D11Device;
struct ID3D11DeviceContext;
struct ID3D11Texture2D;
struct ID3D11ShaderResourceView;

namespace pyrelite {

class D3D11PreviewTexture final : public PreviewTexture {
public:
    D3D11PreviewTexture() = default;
    D3D11PreviewTexture(const D3D11PreviewTexture&) = delete;
    D3D11PreviewTexture& operator=(const D3D11PreviewTexture&) = delete;
    ~D3D11PreviewTexture() override { release(); }

    // The device the texture is made on and the context that fills it; neither is owned.
    void attach(ID3D11Device* device, ID3D11DeviceContext* context) {
        device_ = device;
        context_ = context;
    }

    void create(std::int32_t width, std::int32_t height) override;
    void upload(const std::uint8_t* rgba) override;
    void upload_rect(const std::uint8_t* rgba, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height) override;
    ImTextureID id() const override;
    std::int32_t width() const override { return width_; }
    std::int32_t height() const override { return height_; }

    // Releases the view, then the texture; id() is null afterwards.
    void release();

private:
    ID3D11Device* device_ = nullptr;
    ID3D11DeviceContext* context_ = nullptr;
    ID3D11Texture2D* preview_texture_ = nullptr;
    ID3D11ShaderResourceView* preview_view_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

}  // namespace pyrelite
