/*
 * Checks pictures in memory: the share of the dominant colour, a PNG round trip through the temp
 * folder, saves that must fail, and access outside the bounds. Each test builds its own Image, so
 * none depends on another.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "render/Image.h"

namespace sa::render {
namespace {

TEST(Image, DominantShareTellsBlankFromBusyPictures) {
    const Image blank(200, 100, {30, 60, 90, 255});
    EXPECT_GT(DominantColourShare(blank), 0.99);

    Image halves(200, 100, {30, 60, 90, 255});
    for (int y = 0; y < 100; ++y) {
        for (int x = 100; x < 200; ++x) halves.Set(x, y, {200, 40, 40, 255});
    }
    EXPECT_NEAR(DominantColourShare(halves), 0.5, 0.01);

    // Slight noise on one colour still counts as one colour.
    Image noisy(200, 100, {100, 100, 100, 255});
    // Walks all 20000 pixels in steps of 3, turning i into column i % 200 and row i / 200. A third
    // of the picture differs, by at most 3 per channel.
    for (int i = 0; i < 200 * 100; i += 3) noisy.Set(i % 200, i / 200, {103, 98, 101, 255});
    EXPECT_GT(DominantColourShare(noisy), 0.99);
}

TEST(Image, PngRoundTripKeepsPixels) {
    Image image(7, 5, {1, 2, 3, 255});
    image.Set(6, 4, {250, 128, 0, 200});
    // The process id keeps test runs going on side by side from sharing one file.
    const auto file = std::filesystem::temp_directory_path() / ("sa_render_image_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(image.SavePng(file));
    const auto loaded = Image::LoadPng(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Width(), 7);
    EXPECT_EQ(loaded->Height(), 5);
    EXPECT_EQ(loaded->At(0, 0), (Color{1, 2, 3, 255}));
    EXPECT_EQ(loaded->At(6, 4), (Color{250, 128, 0, 200}));
    std::filesystem::remove(file);
}

TEST(Image, SaveFailsCleanlyWhereNoFileCanBeWritten) {
    const Image image(4, 4);
    EXPECT_FALSE(image.SavePng("/nonexistent-folder/x/y.png"));
    EXPECT_FALSE(Image{}.SavePng(std::filesystem::temp_directory_path() / "sa_render_empty.png"));
}

TEST(Image, OutsideReadsTransparentAndWritesAreIgnored) {
    Image image(2, 2, {9, 9, 9, 255});
    image.Set(5, 5, {1, 1, 1, 255});
    EXPECT_EQ(image.At(-1, 0), (Color{0, 0, 0, 0}));
    // Counting outside pixels as transparent would pull this mean below 9.
    EXPECT_EQ(MeanColour(image, -5, -5, 100, 100), (Color{9, 9, 9, 255}));
}

}  // namespace
}  // namespace sa::render
