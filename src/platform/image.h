#pragma once
// Pictures the game keeps and shows: an RGBA8 image (the profile picture, the default avatar, a
// downloaded texture) and the PNG codec it is stored with. Rows run top to bottom.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sa {

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color32&, const Color32&) = default;
};

// A picture in memory: width x height pixels, 4 bytes each (r, g, b, a), row after row from the top.
class Texture2D {
public:
    Texture2D() = default;
    Texture2D(int width, int height);  // transparent black; negative sizes count as 0

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool IsEmpty() const { return _width == 0 || _height == 0; }
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }

    Color32 GetPixel(int x, int y) const;        // outside the picture: transparent black
    void SetPixel(int x, int y, Color32 color);  // outside the picture: ignored
    void Fill(Color32 color);
    // Changes the size; the contents become transparent black.
    void Reinitialize(int width, int height);

    // Decodes PNG bytes into this picture, taking the file's size. Bad data: false, picture unchanged.
    bool LoadImage(std::span<const std::uint8_t> bytes);
    // The picture as PNG bytes (empty for an empty picture).
    std::vector<std::uint8_t> EncodeToPNG() const;

    // Frees the pixels; a destroyed picture counts as none to anyone still holding it.
    void Destroy();
    bool IsDestroyed() const { return _destroyed; }

private:
    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _pixels;
    bool _destroyed = false;
};

// Pictures that ship with the game, by name ("default_avatar"). Each is made by its factory on first
// load and shared after that.
class ImageResources {
public:
    using Factory = std::function<std::shared_ptr<Texture2D>()>;
    static void Register(std::string name, Factory factory);  // replaces an earlier one of that name
    static bool Has(std::string_view name);
    // The picture, or none (and an error line) for an unknown name or a factory that gives nothing.
    static std::shared_ptr<Texture2D> Load(std::string_view name);
};

namespace png {

// The largest picture Decode accepts on either side; bigger files are refused rather than allocated.
inline constexpr int kMaxSide = 4096;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Any PNG (palette, grey, 16-bit, with or without alpha) as RGBA8; none for bad or oversized data.
std::optional<Image> Decode(std::span<const std::uint8_t> bytes);
// RGBA8 pixels (width * height * 4 bytes) as PNG; empty when the sizes do not match the pixels.
std::vector<std::uint8_t> Encode(int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace png

}  // namespace sa
