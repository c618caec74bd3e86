#include "app/d3d11_preview_texture.h"

#include <d3d11.h>

namespace pyrelite {

void D3D11PreviewTexture::create(std::int32_t width, std::int32_t height) {
    release();
    if (!device_ || width <= 0 || height <= 0) return;

    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = static_cast<UINT>(width);
    desc.Height = static_cast<UINT>(height);
    desc.MipLevels = 1;  // drawn smaller than the frame and replaced while it fills: no mipmaps
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;  // red, green, blue, alpha bytes, as the frame buffer
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    ID3D11Texture2D* texture = nullptr;
    // Too large for the device, or out of memory: no texture, and the recorded size stays.
    if (FAILED(device_->CreateTexture2D(&desc, nullptr, &texture)) || !texture) return;
    preview_texture_ = texture;
    // Without a view the texture cannot be drawn, and id() stays null; its size is still recorded,
    // so that it is not made again every frame.
    if (FAILED(device_->CreateShaderResourceView(texture, nullptr, &preview_view_))) preview_view_ = nullptr;
    width_ = width;
    height_ = height;
}

void D3D11PreviewTexture::upload(const std::uint8_t* rgba) {
    if (!preview_texture_ || !context_ || !rgba) return;
    // The frame buffer's rows are tightly packed: width x 4 bytes each.
    context_->UpdateSubresource(preview_texture_, 0, nullptr, rgba, static_cast<UINT>(width_) * 4, 0);
}

void D3D11PreviewTexture::upload_rect(const std::uint8_t* rgba, std::int32_t x, std::int32_t y, std::int32_t width,
                                      std::int32_t height) {
    if (!preview_texture_ || !context_ || !rgba || width <= 0 || height <= 0) return;
    if (x < 0 || y < 0 || x + width > width_ || y + height > height_) return;  // outside: the device would refuse it
    D3D11_BOX box{};
    box.left = static_cast<UINT>(x);
    box.top = static_cast<UINT>(y);
    box.front = 0;
    box.right = static_cast<UINT>(x + width);
    box.bottom = static_cast<UINT>(y + height);
    box.back = 1;
    // The rectangle's rows lie a whole frame row apart in the buffer.
    const std::uint8_t* first = rgba + 4 * (static_cast<std::size_t>(y) * width_ + x);
    context_->UpdateSubresource(preview_texture_, 0, &box, first, static_cast<UINT>(width_) * 4, 0);
}

ImTextureID D3D11PreviewTexture::id() const {
    // The library's Direct3D 11 back end takes the shader view as the image's texture.
    return preview_view_ ? static_cast<ImTextureID>(preview_view_) : nullptr;
}

void D3D11PreviewTexture::release() {
    if (preview_view_) {
        preview_view_->Release();
        preview_view_ = nullptr;
    }
    if (preview_texture_) {
        preview_texture_->Release();
        preview_texture_ = nullptr;
    }
}

}  // namespace pyrelite
