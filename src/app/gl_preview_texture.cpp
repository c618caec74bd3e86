#include "app/gl_preview_texture.h"

#include <cstdint>

#include <GL/gl.h>

namespace pyrelite {

namespace {

// Errors of earlier calls would otherwise be blamed on the next check.
void clear_gl_errors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace


void GlPreviewTexture::create(std::int32_t width, std::int32_t height) {
    release();
    if (width <= 0 || height <= 0) return;

    clear_gl_errors();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // One level, no mipmaps: the preview is drawn smaller than the frame and is filled every frame.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (texture == 0 || glGetError() != GL_NO_ERROR) {
        // Too large for the driver, or out of memory: no texture, and the recorded size stays.
        if (texture != 0) glDeleteTextures(1, &texture);
        return;
    }
    texture_ = texture;
    width_ = width;
    height_ = height;
}

void GlPreviewTexture::upload(const std::uint8_t* rgba) {
    if (texture_ == 0 || rgba == nullptr) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The frame buffer's rows are tightly packed: width x 4 bytes, no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void GlPreviewTexture::upload_rect(const std::uint8_t* rgba, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height) {
    if (texture_ == 0 || rgba == nullptr || width <= 0 || height <= 0) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The rectangle's rows lie a whole frame row apart in the buffer.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width_);
    const std::uint8_t* first = rgba + 4 * (static_cast<std::size_t>(y) * width_ + x);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, first);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

ImTextureID GlPreviewTexture::id() const {
    // The library's OpenGL back end takes the texture name, carried in the pointer-sized identifier.
    return texture_ == 0 ? nullptr : reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture_));
}

void GlPreviewTexture::release() {
    if (texture_ != 0) {
        const GLuint texture = texture_;
        glDeleteTextures(1, &texture);
    }
    texture_ = 0;
}

}  // namespace pyrelite
