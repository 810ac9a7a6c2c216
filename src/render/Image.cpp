/*
 * Keeps a picture as tightly packed rows of four bytes per pixel, top row first, and moves it to
 * and from PNG files through SDL surfaces. Pixel (x, y) starts at byte (y * width + x) * 4, a rule
 * the accessors and both PNG methods depend on. The free functions read a picture through At and
 * its size: DominantColourShare picks a likely colour from a sample, then CountNear asks Near
 * about the pixels one by one.
 */
#include "render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "core/Log.h"
#include "render/SdlRuntime.h"

namespace sa::render {

// Negative sides become 0, which leaves the buffer empty and makes Empty() true. A 3 by 2 picture
// takes 3 * 2 * 4 = 24 bytes.
Image::Image(const int width, const int height, const Color fill)
    : _width(std::max(0, width)), _height(std::max(0, height)) {
    _rgba.resize(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4u);
    for (std::size_t i = 0; i < _rgba.size(); i += 4) {
        _rgba[i] = fill.r;
        _rgba[i + 1] = fill.g;
        _rgba[i + 2] = fill.b;
        _rgba[i + 3] = fill.a;
    }
}

Color Image::At(const int x, const int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {0, 0, 0, 0};
    // In a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) * 4u;
    return {_rgba[i], _rgba[i + 1], _rgba[i + 2], _rgba[i + 3]};
}

void Image::Set(const int x, const int y, const Color c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) * 4u;
    _rgba[i] = c.r;
    _rgba[i + 1] = c.g;
    _rgba[i + 2] = c.b;
    _rgba[i + 3] = c.a;
}

bool Image::SavePng(const std::filesystem::path& file) const {
    if (Empty()) {
        log::Error("!!! Screenshot ERROR !!! nothing to write to {}", file.string());
        return false;
    }
    const SdlLease images(SdlPart::Images);
    // The surface borrows _rgba instead of copying it, so the buffer must not change until the
    // surface is freed. SDL wants a non-const pointer, though saving just reads. RGBA32 means the
    // bytes lie in the order r, g, b, a on any processor.
    SDL_Surface* const surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(_rgba.data()), _width, _height, 32, _width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        log::Error("!!! Screenshot ERROR !!! {}", SdlError());
        return false;
    }
    const bool ok = IMG_SavePNG(surface, file.string().c_str()) == 0;
    // SDL does not free pixels it was handed this way, so _rgba survives.
    SDL_FreeSurface(surface);
    if (!ok) log::Error("!!! Screenshot ERROR !!! cannot write {}: {}", file.string(), SdlError());
    return ok;
}

std::optional<Image> Image::LoadPng(const std::filesystem::path& file) {
    const SdlLease images(SdlPart::Images);
    SDL_Surface* const loaded = IMG_Load(file.string().c_str());
    if (loaded == nullptr) return std::nullopt;
    // A PNG may load as a palette or without alpha; converting brings it to the byte order of
    // _rgba in a surface of its own, so the loaded one can go.
    SDL_Surface* const rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) return std::nullopt;
    Image image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        // SDL may pad its rows, so a row starts at y * pitch there but at y * w * 4 in the image.
        // One copy of the whole block would be wrong with padding.
        const auto* const row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        std::copy_n(row, static_cast<std::size_t>(rgba->w) * 4u,
                    image._rgba.begin() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return image;
}

// The channels widen to int before subtracting, so the difference can go below zero. With
// tolerance 8, 10 and 18 are near, 10 and 19 are not.
bool Near(const Color a, const Color b, const int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

double DominantColourShare(const Image& image, const int tolerance) {
    if (image.Empty()) return 1.0;
    // Bucket colours coarsely to find the most common one, then count exactly against it.
    std::unordered_map<std::uint32_t, int> buckets;
    // Large pictures are sampled: 1280x720 has 921600 pixels, so the step is 14 and about 65800
    // are looked at. Up to 65536 pixels the step is 1.
    const int step = std::max(1, (image.Width() * image.Height()) / 65536);
    std::uint32_t best = 0;
    int bestCount = 0;
    for (int i = 0; i < image.Width() * image.Height(); i += step) {
        const Color c = image.At(i % image.Width(), i / image.Width());
        // Five bits of each channel make the key: (200, 100, 50) gives 25, 12 and 6, so 25 * 1024
        // + 12 * 32 + 6 = 25990.
        const std::uint32_t key = (static_cast<std::uint32_t>(c.r >> 3) << 10) | (static_cast<std::uint32_t>(c.g >> 3) << 5) |
                                  static_cast<std::uint32_t>(c.b >> 3);
        const int n = ++buckets[key];
        if (n > bestCount) {
            bestCount = n;
            best = key;
        }
    }
    // The bucket's centre stands for the dominant colour; tolerance widens by the bucket's half width.
    const Color centre{static_cast<std::uint8_t>(((best >> 10) & 31u) * 8u + 4u),
                       static_cast<std::uint8_t>(((best >> 5) & 31u) * 8u + 4u),
                       static_cast<std::uint8_t>((best & 31u) * 8u + 4u), 255};
    // This pass visits all pixels, not the sample. For a plain (200, 100, 50) picture the centre
    // is (204, 100, 52), off by at most 4, which the widening covers.
    const int near = CountNear(image, 0, 0, image.Width(), image.Height(), centre, tolerance + 4);
    return static_cast<double>(near) / (static_cast<double>(image.Width()) * image.Height());
}

Color MeanColour(const Image& image, const int x, const int y, const int w, const int h) {
    long long sum[4] = {0, 0, 0, 0};
    long long n = 0;
    for (int yy = std::max(0, y); yy < std::min(image.Height(), y + h); ++yy) {
        for (int xx = std::max(0, x); xx < std::min(image.Width(), x + w); ++xx) {
            const Color c = image.At(xx, yy);
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
            sum[3] += c.a;
            ++n;
        }
    }
    // A rectangle wholly outside the picture has no pixels to divide by and yields transparent
    // black.
    if (n == 0) return {0, 0, 0, 0};
    return {static_cast<std::uint8_t>(sum[0] / n), static_cast<std::uint8_t>(sum[1] / n),
            static_cast<std::uint8_t>(sum[2] / n), static_cast<std::uint8_t>(sum[3] / n)};
}

int CountNear(const Image& image, const int x, const int y, const int w, const int h, const Color colour,
              const int tolerance) {
    int count = 0;
    // The bounds clip the rectangle: x = -2 with w = 5 visits columns 0 to 2.
    for (int yy = std::max(0, y); yy < std::min(image.Height(), y + h); ++yy) {
        for (int xx = std::max(0, x); xx < std::min(image.Width(), x + w); ++xx) {
            if (Near(image.At(xx, yy), colour, tolerance)) ++count;
        }
    }
    return count;
}

}  // namespace sa::render
