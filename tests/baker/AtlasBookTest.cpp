/*
 * Checks sprite atlases as a game would receive them, by comparing the JSON manifest with the PNG
 * page on disk. Sprites are drawn with Cairo and handed to a book through Add, then Write puts the
 * pages into a directory and returns the manifest. The pixel tests reload the PNG and use the
 * manifest's x and y to find the sprite, so a wrong entry and a wrong copy both fail. The fixture
 * gives each test an empty directory and removes it afterwards.
 */
#include "AtlasBook.h"
#include "Paint.h"

#include "TempPath.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <stdexcept>

namespace sa::baker {
namespace {

namespace fs = std::filesystem;

// Stride counts bytes, so the row offset is added before the cast and x then steps in whole 32-bit
// pixels. Nothing checks the range; callers must stay on the page, padding included.
std::uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    return reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x];
}

// A 4x4 tile whose every pixel differs, so any wrong copy shows.
Sprite Tile() {
    Sprite s = MakeSprite("tile", 4, 4, [](cairo_t* cr, int, int) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                cairo_rectangle(cr, x, y, 1, 1);
                // Red encodes the column and green the row: pixel (3, 1) gets red 0.75 and green
                // 0.25.
                cairo_set_source_rgb(cr, x / 4.0, y / 4.0, 0.5);
                cairo_fill(cr);
            }
        }
    });
    s.tileable = true;
    return s;
}

class AtlasBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own name is part of the path, so tests of this fixture running at once don't
        // delete each other's files.
        _dir = test::TempPath("sa_atlasbook_" +
                              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }
    fs::path _dir;
};

TEST_F(AtlasBookTest, RefusesTheSameNameTwice) {
    AtlasBook book("b");
    book.Add(MakeSprite("a", 4, 4, [](cairo_t*, int, int) {}));
    // A different size still has to be refused, which shows that the name alone decides.
    EXPECT_THROW(book.Add(MakeSprite("a", 8, 8, [](cairo_t*, int, int) {})), std::invalid_argument);
}

TEST_F(AtlasBookTest, WritesPagesAndEntriesThatPointAtTheSpritePixels) {
    AtlasBook book("b", 64, 2);
    Sprite dot = MakeSprite("dot", 6, 5, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_fill(cr);
    });
    dot.pivotX = 0.25;
    // Four different values, so a swapped side would show in the manifest.
    dot.border = {1, 2, 3, 4};
    book.Add(std::move(dot));
    book.Add(Tile());
    const nlohmann::json m = book.Write(_dir);
    ASSERT_EQ(m["atlases"].size(), 1u);
    const nlohmann::json& e = m["sprites"]["dot"];
    EXPECT_EQ(e["atlas"], "b_0.png");
    EXPECT_EQ(e["w"], 6);
    EXPECT_EQ(e["h"], 5);
    EXPECT_DOUBLE_EQ(e["pivot"][0].get<double>(), 0.25);
    EXPECT_EQ(e["border"], nlohmann::json({1, 2, 3, 4}));
    EXPECT_FALSE(e.contains("tileable"));

    cairo_surface_t* page = cairo_image_surface_create_from_png((_dir / "b_0.png").c_str());
    ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
    const int x = e["x"];
    const int y = e["y"];
    // Opaque red as alpha, red, green, blue bytes. The next check reads (5, 4), the last pixel of
    // the 6x5 sprite.
    EXPECT_EQ(PixelAt(page, x, y), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(page, x + 5, y + 4), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(page, x - 1, y) >> 24, 0u) << "padding around a plain sprite stays clear";
    cairo_surface_destroy(page);
}

TEST_F(AtlasBookTest, TileableSpritePaddingContinuesTheRepeat) {
    AtlasBook book("t", 64, 2);
    book.Add(Tile());
    const nlohmann::json m = book.Write(_dir);
    const nlohmann::json& e = m["sprites"]["tile"];
    EXPECT_EQ(e["tileable"], true);
    cairo_surface_t* page = cairo_image_surface_create_from_png((_dir / "t_0.png").c_str());
    ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
    const int x = e["x"];
    const int y = e["y"];
    // Left of column 0 comes column 3; above row 0 comes row 3; the corner wraps both ways.
    EXPECT_EQ(PixelAt(page, x - 1, y + 1), PixelAt(page, x + 3, y + 1));
    EXPECT_EQ(PixelAt(page, x + 4, y + 2), PixelAt(page, x, y + 2));
    // Two rows above the tile is the far row of the padding; -2 wraps to row 2 in a tile four
    // high.
    EXPECT_EQ(PixelAt(page, x + 2, y - 2), PixelAt(page, x + 2, y + 2));
    EXPECT_EQ(PixelAt(page, x - 1, y - 1), PixelAt(page, x + 3, y + 3));
    cairo_surface_destroy(page);
}

}  // namespace
}  // namespace sa::baker
