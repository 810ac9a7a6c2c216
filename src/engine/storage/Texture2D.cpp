/*
 * Keeps an RGBA image in one byte vector, row by row with four bytes per pixel. Pixel access
 * checks coordinates against the width and height alone, so the methods that resize, load or
 * destroy must change size and vector together. A destroyed texture becomes usable again once it
 * is reinitialized or an image loads into it.
 */
#include "platform/image.h"

#include <algorithm>

namespace sa {

Texture2D::Texture2D(int width, int height) { Reinitialize(width, height); }

void Texture2D::Reinitialize(int width, int height) {
    _width = std::max(width, 0);
    _height = std::max(height, 0);
    // The sizes are widened before multiplying so a large texture does not overflow int; the new
    // pixels are transparent black.
    _pixels.assign(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4, 0);
    _destroyed = false;
}

Color32 Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {};
    // In a texture 10 pixels wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) * 4;
    return {_pixels[i], _pixels[i + 1], _pixels[i + 2], _pixels[i + 3]};
}

void Texture2D::SetPixel(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) * 4;
    _pixels[i] = color.r;
    _pixels[i + 1] = color.g;
    _pixels[i + 2] = color.b;
    _pixels[i + 3] = color.a;
}

void Texture2D::Fill(Color32 color) {
    for (std::size_t i = 0; i + 3 < _pixels.size(); i += 4) {
        _pixels[i] = color.r;
        _pixels[i + 1] = color.g;
        _pixels[i + 2] = color.b;
        _pixels[i + 3] = color.a;
    }
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes) {
    auto decoded = png::Decode(bytes);
    // A failed decode returns before any member changes, so the current image stays.
    if (!decoded) return false;
    _width = decoded->width;
    _height = decoded->height;
    _pixels = std::move(decoded->rgba);
    _destroyed = false;
    return true;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    if (IsEmpty()) return {};
    return png::Encode(_width, _height, _pixels);
}

void Texture2D::Destroy() {
    _width = 0;
    _height = 0;
    _pixels.clear();
    // clear() alone keeps the capacity, so this asks for the memory back.
    _pixels.shrink_to_fit();
    _destroyed = true;
}

}  // namespace sa
