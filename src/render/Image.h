#pragma once
// A picture in memory as plain RGBA bytes: what a screenshot reads back, what tests inspect, and what
// goes to and comes from PNG files.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "render/Geometry.h"

namespace sa::render {

class Image {
public:
    Image() = default;
    Image(int width, int height, Color fill = {0, 0, 0, 255});

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool Empty() const { return _width == 0 || _height == 0; }

    Color At(int x, int y) const;            // a pixel; outside the picture reads transparent black
    void Set(int x, int y, Color c);         // ignored outside the picture
    const std::vector<std::uint8_t>& Bytes() const { return _rgba; }
    std::vector<std::uint8_t>& Bytes() { return _rgba; }

    // Writes a PNG; false (and a log line) when the file cannot be written.
    bool SavePng(const std::filesystem::path& file) const;
    static std::optional<Image> LoadPng(const std::filesystem::path& file);

private:
    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _rgba;
};

// The share (0..1) of pixels within `tolerance` per channel of the picture's most common colour. A blank
// or nearly one-colour frame scores close to 1.
double DominantColourShare(const Image& image, int tolerance = 8);

// The mean colour of a rectangle of pixels (clipped to the picture).
Color MeanColour(const Image& image, int x, int y, int w, int h);

// How many pixels of a rectangle are within `tolerance` per channel of `colour`.
int CountNear(const Image& image, int x, int y, int w, int h, Color colour, int tolerance);

// True when the two colours differ by at most `tolerance` in every channel (alpha ignored).
bool Near(Color a, Color b, int tolerance);

}  // namespace sa::render
