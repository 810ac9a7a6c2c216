/*
 * Sends pictures through PNG encoding and decoding and checks that pixels, sizes and opacity come
 * back as expected. Noise supplies repeatable pixels for good files and the starting point for
 * most of the damaged ones. Crc32 and PutBig32 rewrite a header so that it stays formally correct
 * while announcing a false size. Input that cannot be read must give a plain false or an empty
 * result, with the existing picture unchanged.
 */
#include <png.h>

#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "platform/image.h"

namespace sa {
namespace {

// The same size and seed give the same picture on each call, so a test can build it again to
// compare. The braces around the colour matter: they fix the order of the four rng calls, which
// function arguments would not.
Texture2D Noise(int w, int h, unsigned seed) {
    Texture2D t(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.SetPixel(x, y, {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                              static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng())});
    return t;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t n) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // The inner subtraction gives all ones when the lowest bit is set and zero when it is not,
        // so the polynomial is applied without a branch. This is the checksum that PNG puts on its
        // chunks.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores numbers with the highest byte first: 100000 is 0x000186A0 and becomes 00 01 86 A0,
// whatever the byte order of the machine.
void PutBig32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

TEST(Png, EncodeThenDecodeKeepsEveryPixel) {
    // Width and height differ and both are odd, so swapped sides or a wrong row length would
    // disturb the comparison.
    const Texture2D original = Noise(37, 23, 7);
    const auto bytes = original.EncodeToPNG();
    ASSERT_FALSE(bytes.empty());
    const auto decoded = png::Decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 37);
    EXPECT_EQ(decoded->height, 23);
    EXPECT_EQ(decoded->rgba, original.Pixels());
}

TEST(Png, LoadImageTakesTheFilesSize) {
    const auto bytes = Noise(130, 140, 3).EncodeToPNG();
    // The texture starts at 1x1, so the sizes checked below can only have come from the file.
    Texture2D t(1, 1);
    ASSERT_TRUE(t.LoadImage(bytes));
    EXPECT_EQ(t.Width(), 130);
    EXPECT_EQ(t.Height(), 140);
    EXPECT_EQ(t.Pixels(), Noise(130, 140, 3).Pixels());
}

TEST(Png, GreyFilesDecodeToOpaqueRgba) {
    png_image image;
    // libpng expects the structure to be cleared and its version set before use; otherwise the
    // write call is refused or reads leftover values.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_GRAY;
    const std::uint8_t grey[2] = {0, 200};
    std::vector<std::uint8_t> bytes(1024);
    // The size goes in as the room available and comes back as the bytes written, so the buffer is
    // cut to it before decoding.
    png_alloc_size_t size = bytes.size();
    ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, grey, 0, nullptr));
    bytes.resize(size);
    Texture2D t;
    ASSERT_TRUE(t.LoadImage(bytes));
    EXPECT_EQ(t.GetPixel(0, 0).a, 255);
    EXPECT_EQ(t.GetPixel(1, 0).a, 255);
    // Only the order of the two greys is checked, which leaves the exact brightness after
    // conversion open.
    EXPECT_GT(t.GetPixel(1, 0).r, t.GetPixel(0, 0).r);
}

struct BadBytes {
    const char* name;
    // A function instead of ready bytes means that each bad file is built only when its own case
    // runs. It has to be a lambda without captures to fit this plain pointer.
    std::vector<std::uint8_t> (*make)();
    friend void PrintTo(const BadBytes& c, std::ostream* os) { *os << c.name; }
};

class PngBadInput : public ::testing::TestWithParam<BadBytes> {};

TEST_P(PngBadInput, IsRefusedAndLeavesThePictureAsItWas) {
    // The small picture is there to be overwritten. Its size and pixels are compared afterwards,
    // so a decoder that resized or cleared the texture before finding the fault would fail here.
    Texture2D t = Noise(3, 2, 1);
    const auto before = t.Pixels();
    EXPECT_FALSE(t.LoadImage(GetParam().make()));
    EXPECT_EQ(t.Width(), 3);
    EXPECT_EQ(t.Height(), 2);
    EXPECT_EQ(t.Pixels(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngBadInput,
    ::testing::Values(
        BadBytes{"empty", [] { return std::vector<std::uint8_t>{}; }},
        BadBytes{"text", [] { const std::string s = "not a picture at all"; return std::vector<std::uint8_t>(s.begin(), s.end()); }},
        BadBytes{"signature_only",
                 [] { return std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}; }},
        BadBytes{"truncated",
                 [] {
                     auto b = Noise(64, 64, 2).EncodeToPNG();
                     b.resize(b.size() / 2);
                     return b;
                 }},
        BadBytes{"damaged_pixels",
                 [] {
                     auto b = Noise(64, 64, 2).EncodeToPNG();
                     // The damage starts after the signature and header, which take 33 bytes, and
                     // stops before the 12-byte end chunk. The file therefore still looks like a
                     // PNG, and the fault lies in its picture data.
                     for (std::size_t i = 60; i < b.size() - 20; i += 3) b[i] ^= 0x55;
                     return b;
                 }},
        BadBytes{"huge_header",
                 [] {
                     // A valid header announcing a 100000 x 100000 picture: must be refused before
                     // anything that size is allocated.
                     auto b = Noise(4, 4, 2).EncodeToPNG();
                     // After the 8-byte signature and the chunk's length and type, the width is at
                     // byte 16 and the height at byte 20. The checksum at byte 29 covers the 17
                     // bytes from byte 12, so it must be recomputed last, or the file would be
                     // refused for a wrong checksum instead.
                     PutBig32(&b[16], 100000);
                     PutBig32(&b[20], 100000);
                     PutBig32(&b[29], Crc32(&b[12], 17));
                     return b;
                 }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Png, EncodeRefusesMismatchedSizes) {
    // A 2x2 picture needs 2 * 2 * 4 = 16 bytes, so 15 is one short. Reading it anyway would run
    // past the end of the buffer.
    EXPECT_TRUE(png::Encode(2, 2, std::vector<std::uint8_t>(15)).empty());
    EXPECT_TRUE(png::Encode(0, 2, {}).empty());
    EXPECT_TRUE(Texture2D().EncodeToPNG().empty());
}

TEST(Texture2D, PixelsOutsideArePassiveAndDestroyEmpties) {
    Texture2D t(2, 2);
    t.SetPixel(5, 5, {1, 2, 3, 4});
    // Reading outside the picture gives the default colour, so callers at an edge need no range
    // check, but they cannot tell this from a real pixel of that colour.
    EXPECT_EQ(t.GetPixel(-1, 0), Color32{});
    t.Fill({9, 8, 7, 6});
    EXPECT_EQ(t.GetPixel(1, 1), (Color32{9, 8, 7, 6}));
    t.Destroy();
    EXPECT_TRUE(t.IsDestroyed());
    EXPECT_TRUE(t.IsEmpty());
}

}  // namespace
}  // namespace sa
