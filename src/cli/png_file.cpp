#include "cli/png_file.h"

#include <stb_image_write.h>

#include <filesystem>
#include <system_error>

#include "platform/file_io.h"
#include "platform/utf8_path.h"

namespace pyrelite {
namespace {

extern "C" void append_to_string(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::string encode_png(std::span<const std::uint8_t> rgba, std::int32_t width, std::int32_t height) {
    std::string bytes;
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t{4} * width * height) return bytes;
    if (stbi_write_png_to_func(append_to_string, &bytes, width, height, 4, rgba.data(), 4 * width) == 0) bytes.clear();
    return bytes;
}

std::string write_png_file(const std::string& path, std::span<const std::uint8_t> rgba, std::int32_t width,
                           std::int32_t height) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::string target = path;
    // Replacing a link would put a file where the link was. (A device, a FIFO or a folder the writer
    // below refuses, as every writer does.)
    if (fs::is_symlink(fs::symlink_status(path_from_utf8(target), error))) {
        target = utf8_from_path(fs::canonical(path_from_utf8(path), error));
        if (error) return "the link leads to no file";
    }

    const std::string png = encode_png(rgba, width, height);
    if (png.empty()) return "the image could not be encoded";
    // The reason comes from the platform layer: on Windows the failing call sets no errno.
    std::string why_not;
    if (!write_file_atomically(target, png, &why_not)) return why_not.empty() ? "the file could not be written" : why_not;
    return {};
}

}  // namespace pyrelite
