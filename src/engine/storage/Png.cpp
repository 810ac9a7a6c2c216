/*
 * Converts between PNG bytes and tightly packed RGBA pixels, four bytes each, through libpng's
 * simplified API. Decode reports failure as nullopt and Encode as an empty vector; errors from
 * libpng are logged as well.
 */
#include <cstring>

#include <png.h>

#include "core/Log.h"
#include "platform/image.h"

namespace sa::png {

std::optional<Image> Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // libpng's simplified API reports every failure through its return value, never by longjmp here.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        log::Warning("### Png ### Not a readable PNG: {}", image.message);
        return std::nullopt;
    }
    // Checked on the header alone, before memory for the pixels is set aside. From here on a
    // failed path must call png_image_free, since the begin call has allocated read state.
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(kMaxSide) ||
        image.height > static_cast<png_uint_32>(kMaxSide)) {
        log::Warning("### Png ### Refusing a {}x{} picture", image.width, image.height);
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    Image out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE depends on the format, so that is set first: 2x3 in RGBA gives 2 * 4 * 3 = 24
    // bytes.
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        log::Warning("### Png ### Damaged PNG: {}", image.message);
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

std::vector<std::uint8_t> Encode(int width, int height, std::span<const std::uint8_t> rgba) {
    // The product is taken in size_t, so large sides do not overflow int. A 2x2 picture needs
    // exactly 16 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return {};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer this call only works out the size; the second one writes the data.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        log::Error("!!! Png ERROR !!! {}", image.message);
        return {};
    }
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
        log::Error("!!! Png ERROR !!! {}", image.message);
        return {};
    }
    out.resize(size);
    return out;
}

}  // namespace sa::png
