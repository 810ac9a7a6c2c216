// Checks what the build baked into bin/assets: the manifest, the atlas pixels and the sounds.
#include "WavWriter.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sa::baker {
namespace {

namespace fs = std::filesystem;

// A compile-time macro names the directory, so these tests read finished output and never run the
// baker themselves.
const fs::path kAssets = SA_BAKED_ASSETS;

// The catalogue, in index order: the baker must produce exactly these, in this order.
const std::array<const char*, 30> kCatalogue{
    "armourd", "astral", "caterpillar", "donut", "green", "jormungundr", "lava", "lazy_bird",
    "pizza", "rainbow", "skeleton", "spectral", "spiky", "turtle", "zombie", "clown",
    "cop", "cyberpunk", "native_brave", "ninja", "origami", "pirate", "taco", "toy",
    "warrior", "lamborghini", "mr_snake", "pumpkin", "steampunk", "sword"};

// Names that must be present. Further sprites are allowed, and the tests that walk the whole
// manifest check those too.
const std::vector<std::string> kUiKit{
    "ui/panel", "ui/panel_dark", "ui/panel_dark_solid", "ui/button/normal", "ui/button/hover", "ui/button/pressed",
    "ui/icon/coin", "ui/icon/egg", "ui/icon/lock", "ui/icon/arrow_left", "ui/icon/arrow_right",
    "ui/bar/frame", "ui/bar/energy_fill", "ui/bar/exp_fill", "ui/wheel/wheel", "ui/wheel/pointer",
    "ui/road/waypoint", "ui/road/stick", "ui/road/egg_closed", "ui/road/egg_cracked", "ui/road/egg_open", "ui/road/path",
    "ui/runner/track", "ui/runner/cake", "ui/runner/egg", "ui/runner/runner", "ui/chat/panel",
    "ui/chat/input", "ui/ranking/row", "ui/ranking/row_self", "ui/ranking/marker", "ui/avatar/default",
    "ui/logo", "ui/joystick/base", "ui/joystick/knob", "ui/boost/button", "ui/boost/fill"};

// Required sounds; extra ones in the manifest are allowed but must pass the same wave checks.
const std::vector<std::string> kSounds{"eat", "boost", "death", "critter_hit", "critter_kill", "button_click",
                                       "snake_voice", "coin", "wheel_tick", "spin_loop", "win", "level_up",
                                       "egg_open"};

// Lets unique_ptr release Cairo surfaces with Cairo's own call instead of delete.
struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

// Straight RGBA pixels of one sprite, cut from its atlas page.
struct Pixels {
    int w = 0, h = 0;
    std::vector<std::array<int, 4>> rgba;
    // Rows are stored one after another: in a sprite 4 wide, (1, 2) is element 9. The caller keeps
    // x and y in range.
    const std::array<int, 4>& At(int x, int y) const { return rgba[static_cast<size_t>(y * w + x)]; }
};

// Loads the manifest and decodes all pages once for the whole suite, since every test only needs
// to read them. The manifest isn't const, so indexing a missing key with [] yields an added null
// rather than an error; lookups that must not do that use contains or at.
class BakedAssets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ifstream f(kAssets / "sprites.json");
        // Stops before the parser, which would throw on an unreadable stream.
        ASSERT_TRUE(f) << "no manifest in " << kAssets;
        manifest = nlohmann::json::parse(f);
        for (const auto& atlas : manifest["atlases"]) {
            const std::string file = atlas["file"];
            cairo_surface_t* s = cairo_image_surface_create_from_png((kAssets / file).c_str());
            // Cairo reports a failed load through the surface's status, not through a null
            // pointer.
            ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << file;
            // The map owns the surface from here on. Its key is the file name that each sprite
            // repeats in its "atlas" field.
            pages[file].reset(s);
        }
    }
    // Frees the surfaces when the suite ends instead of leaving them to static destruction.
    static void TearDownTestSuite() { pages.clear(); }

    static bool Has(const std::string& name) { return manifest["sprites"].contains(name); }

    // Follows the sprite's entry to its page and copies its rectangle out, so the result stays
    // valid on its own. An unknown sprite or page name makes at() throw, which fails the test.
    static Pixels Cut(const std::string& name) {
        const nlohmann::json& e = manifest["sprites"].at(name);
        cairo_surface_t* page = pages.at(e["atlas"].get<std::string>()).get();
        const unsigned char* data = cairo_image_surface_get_data(page);
        const int stride = cairo_image_surface_get_stride(page);
        Pixels p;
        p.w = e["w"];
        p.h = e["h"];
        const int x0 = e["x"];
        const int y0 = e["y"];
        for (int y = 0; y < p.h; ++y) {
            for (int x = 0; x < p.w; ++x) {
                const std::uint32_t px = reinterpret_cast<const std::uint32_t*>(data + (y0 + y) * stride)[x0 + x];
                const int a = static_cast<int>(px >> 24);
                // Cairo stores colour already multiplied by alpha; this undoes it. A stored 64 at
                // alpha 128 becomes 64 * 255 / 128 = 127, rounded down. Alpha 0 holds no colour
                // and would divide by zero, so it gives 0.
                const auto un = [a](std::uint32_t c) { return a == 0 ? 0 : static_cast<int>(c * 255 / static_cast<std::uint32_t>(a)); };
                p.rgba.push_back({un((px >> 16) & 0xFF), un((px >> 8) & 0xFF), un(px & 0xFF), a});
            }
        }
        return p;
    }

    // Mean absolute difference per channel (0..255) over two same-sized pictures, colour weighted by alpha.
    static double Difference(const Pixels& a, const Pixels& b) {
        // Pictures of different sizes can't be compared pixel by pixel and count as completely
        // different.
        if (a.w != b.w || a.h != b.h) {
            return 255;
        }
        double sum = 0;
        for (size_t i = 0; i < a.rgba.size(); ++i) {
            for (int c = 0; c < 3; ++c) {
                // Weighting by alpha keeps the colour of invisible pixels out of the sum. An
                // opaque pure red pixel against a clear one adds 255 for red here and 255 for
                // alpha below, which averages to 127.5 over four channels.
                sum += std::abs(a.rgba[i][c] * a.rgba[i][3] - b.rgba[i][c] * b.rgba[i][3]) / 255.0;
            }
            sum += std::abs(a.rgba[i][3] - b.rgba[i][3]);
        }
        return sum / (static_cast<double>(a.rgba.size()) * 4);
    }

    static nlohmann::json manifest;
    static std::map<std::string, std::unique_ptr<cairo_surface_t, SurfaceFree>> pages;
};

nlohmann::json BakedAssets::manifest;
std::map<std::string, std::unique_ptr<cairo_surface_t, SurfaceFree>> BakedAssets::pages;

TEST_F(BakedAssets, ListsEverySkinInCatalogueOrderWithAllFourPictures) {
    // Fatal, because the loop indexes the manifest by catalogue position. A skin that is present
    // but out of place fails on its index.
    ASSERT_EQ(manifest["skins"].size(), kCatalogue.size());
    for (size_t i = 0; i < kCatalogue.size(); ++i) {
        EXPECT_EQ(manifest["skins"][i], kCatalogue[i]) << "index " << i;
        for (const char* part : {"head", "body0", "body1", "card"}) {
            EXPECT_TRUE(Has(std::string("skins/") + kCatalogue[i] + "/" + part)) << kCatalogue[i] << " " << part;
        }
    }
}

TEST_F(BakedAssets, ListsFoodForEveryZoneCrittersGroundsWallsAndTheUiKit) {
    for (const char* zone : {"lava", "snow", "desert", "grass"}) {
        ASSERT_TRUE(manifest["food"].contains(zone)) << zone;
        // Each zone needs at least two kinds of food, and each listed kind needs its own sprite.
        EXPECT_GE(manifest["food"][zone].size(), 2u) << zone;
        for (const auto& kind : manifest["food"][zone]) {
            EXPECT_TRUE(Has("food/" + std::string(zone) + "/" + kind.get<std::string>())) << kind;
        }
        EXPECT_TRUE(Has("ground/" + std::string(zone)));
    }
    EXPECT_TRUE(Has("food/snake/piece"));
    for (const char* fx : {"fx/glow", "fx/spark", "fx/puff"}) {
        EXPECT_TRUE(Has(fx)) << fx;
    }
    EXPECT_TRUE(Has("ground/floor"));
    EXPECT_GE(manifest["critters"].size(), 2u);
    for (const auto& kind : manifest["critters"]) {
        EXPECT_TRUE(Has("critters/" + kind.get<std::string>())) << kind;
    }
    EXPECT_GE(manifest["walls"].size(), 2u);
    for (const auto& kind : manifest["walls"]) {
        EXPECT_TRUE(Has("walls/" + kind.get<std::string>())) << kind;
    }
    for (const std::string& name : kUiKit) {
        EXPECT_TRUE(Has(name)) << name;
    }
}

TEST_F(BakedAssets, AtlasPagesFitTheLimitAndEverySpriteLiesInsideItsPageWithoutOverlap) {
    // Rectangles seen so far, grouped by page. Each sprite is compared with the earlier ones on
    // its page, so every pair is tested once.
    std::map<std::string, std::vector<std::array<int, 4>>> rects;
    for (const auto& atlas : manifest["atlases"]) {
        EXPECT_LE(atlas["w"].get<int>(), 2048);
        EXPECT_LE(atlas["h"].get<int>(), 2048);
        cairo_surface_t* page = pages.at(atlas["file"].get<std::string>()).get();
        // The size in the manifest must match the decoded PNG, or texture coordinates worked out
        // from it would be off.
        EXPECT_EQ(cairo_image_surface_get_width(page), atlas["w"].get<int>());
        EXPECT_EQ(cairo_image_surface_get_height(page), atlas["h"].get<int>());
    }
    for (const auto& [name, e] : manifest["sprites"].items()) {
        const std::string file = e["atlas"];
        ASSERT_TRUE(pages.contains(file)) << name;
        cairo_surface_t* page = pages.at(file).get();
        const int x = e["x"], y = e["y"], w = e["w"], h = e["h"];
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + w, cairo_image_surface_get_width(page)) << name;
        EXPECT_LE(y + h, cairo_image_surface_get_height(page)) << name;
        for (const auto& r : rects[file]) {
            // The comparisons are strict, so sprites that only share an edge pass. A sprite ending
            // at x 10 and one starting at x 10 don't overlap.
            EXPECT_FALSE(x < r[0] + r[2] && r[0] < x + w && y < r[1] + r[3] && r[1] < y + h) << name;
        }
        rects[file].push_back({x, y, w, h});
        const double px = e["pivot"][0], py = e["pivot"][1];
        // Pivots are fractions of the sprite's size, not pixels.
        EXPECT_TRUE(px >= 0 && px <= 1 && py >= 0 && py <= 1) << name;
        if (e.contains("border")) {
            const auto& b = e["border"];
            // Entries 0 and 2 take from the width, 1 and 3 from the height. With a width of 10,
            // borders of 4 and 5 leave one column to stretch, while 5 and 5 leave none and fail.
            EXPECT_LT(b[0].get<int>() + b[2].get<int>(), w) << name << ": border leaves no middle to stretch";
            EXPECT_LT(b[1].get<int>() + b[3].get<int>(), h) << name << ": border leaves no middle to stretch";
        }
        // Names are paths the code spells out: lower case words joined by '/'.
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char ch) {
            return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '/';
        }) && !name.starts_with("/") && !name.ends_with("/") && name.find("//") == std::string::npos)
            << name;
    }
}

// Walks from each "_2x" sprite back to its plain one, then checks some names directly, because the
// walk can't notice a copy that was never baked.
TEST_F(BakedAssets, TheMenuArtHasSharpCopiesAtTwiceThePixelsWithTwiceTheBorders) {
    int copies = 0;
    for (const auto& [name, e] : manifest["sprites"].items()) {
        if (!name.ends_with("_2x")) continue;
        ++copies;
        // Drops the three characters of the suffix: "ui/panel_2x" becomes "ui/panel".
        const std::string plain = name.substr(0, name.size() - 3);
        ASSERT_TRUE(Has(plain)) << name;
        const nlohmann::json& p = manifest["sprites"][plain];
        EXPECT_EQ(e["w"].get<int>(), p["w"].get<int>() * 2) << name;
        EXPECT_EQ(e["h"].get<int>(), p["h"].get<int>() * 2) << name;
        // Pivots are relative, so they stay the same while sizes and borders, which are in pixels,
        // double.
        EXPECT_EQ(e["pivot"], p["pivot"]) << name;
        if (p.contains("border")) {
            for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(e["border"][i].get<int>(), p["border"][i].get<int>() * 2) << name;
        }
    }
    for (const char* menu : {"ui/wheel/wheel", "ui/panel", "ui/button_orange/normal", "ui/icon/coin", "ui/logo"}) {
        EXPECT_TRUE(Has(std::string(menu) + "_2x")) << menu;
    }
    EXPECT_FALSE(Has("ui/joystick/base_2x")) << "the match's controls keep one size";
    // Keeps the test from passing when the loop matched only a handful of names.
    EXPECT_GT(copies, 20);
}

TEST_F(BakedAssets, EverySpriteHasRealContent) {
    for (const auto& [name, e] : manifest["sprites"].items()) {
        const Pixels p = Cut(name);
        int transparent = 0, opaque = 0, visible = 0;
        // Starts inverted, so the first solid pixel sets both ends. With no pixel above alpha 128
        // the spread comes out at -255 and the sprite fails.
        std::array<int, 4> lo{255, 255, 255, 255}, hi{0, 0, 0, 0};
        for (const auto& px : p.rgba) {
            transparent += px[3] < 16;
            // These counts overlap on purpose: a pixel above 240 is counted as visible too.
            opaque += px[3] > 240;
            visible += px[3] > 64;
            // Faint pixels are left out, as undoing the alpha on small stored values gives coarse
            // colours.
            if (px[3] > 128) {
                for (int c = 0; c < 3; ++c) {
                    lo[c] = std::min(lo[c], px[c]);
                    hi[c] = std::max(hi[c], px[c]);
                }
            }
        }
        // The widest range of a single channel decides, so one channel that varies by more than 24
        // is enough.
        const int spread = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
        EXPECT_GT(spread, 24) << name << " is nearly one colour";
        const size_t n = p.rgba.size();
        if (name.starts_with("ground/")) {
            EXPECT_EQ(static_cast<size_t>(opaque), n) << name << " must be opaque to cover the floor";
        } else if (!e.value("tileable", false) && !e.contains("border")) {
            // Tileable and bordered sprites are exempt because they may fill their whole
            // rectangle.
            EXPECT_GT(transparent, 0) << name << " has no transparent surround";
            // At 64x64 the limit is 81.92, so at least 82 pixels must be visible.
            EXPECT_GT(visible + 0.0, n * 0.02) << name << " is almost empty";
        }
    }
}

// Compares the step across the wrap with the usual step between neighbours inside the sprite. A
// busy texture may therefore jump more at its edge than a smooth one.
TEST_F(BakedAssets, TileableSpritesHaveNoVisibleSeam) {
    for (const auto& [name, e] : manifest["sprites"].items()) {
        if (!e.value("tileable", false)) {
            continue;
        }
        const Pixels p = Cut(name);
        // Sums the red, green and blue differences of two columns and averages them over the
        // height.
        const auto colDiff = [&](int a, int b) {
            double d = 0;
            for (int y = 0; y < p.h; ++y) {
                for (int c = 0; c < 3; ++c) {
                    d += std::abs(p.At(a, y)[c] - p.At(b, y)[c]);
                }
            }
            return d / p.h;
        };
        const auto rowDiff = [&](int a, int b) {
            double d = 0;
            for (int x = 0; x < p.w; ++x) {
                for (int c = 0; c < 3; ++c) {
                    d += std::abs(p.At(x, a)[c] - p.At(x, b)[c]);
                }
            }
            return d / p.w;
        };
        double inner = 0;
        for (int x = 0; x + 1 < p.w; ++x) {
            inner += colDiff(x, x + 1);
        }
        // A sprite w wide has w - 1 neighbouring pairs.
        inner /= (p.w - 1);
        // With an average inner step of 4 the wrap may reach 4 * 3 + 6 = 18. The added 6 leaves
        // some room for flat art, whose inner step is close to 0.
        EXPECT_LE(colDiff(p.w - 1, 0), inner * 3 + 6) << name << ": left and right edges do not meet";
        // Only grounds are tested from top to bottom; other tileable sprites are held to their
        // left and right edges.
        if (name.starts_with("ground/")) {
            double innerRows = 0;
            for (int y = 0; y + 1 < p.h; ++y) {
                innerRows += rowDiff(y, y + 1);
            }
            innerRows /= (p.h - 1);
            EXPECT_LE(rowDiff(p.h - 1, 0), innerRows * 3 + 6) << name << ": top and bottom edges do not meet";
        }
    }
}

TEST_F(BakedAssets, SkinsLookDistinctAndTheirTwoBodySpritesAlternate) {
    std::vector<Pixels> heads, bodies;
    for (const char* id : kCatalogue) {
        heads.push_back(Cut(std::string("skins/") + id + "/head"));
        bodies.push_back(Cut(std::string("skins/") + id + "/body0"));
        const Pixels other = Cut(std::string("skins/") + id + "/body1");
        // The two body pictures of one skin may be much closer to each other than two skins may,
        // hence the lower limit.
        EXPECT_GT(Difference(bodies.back(), other), 1.5) << id << ": body0 and body1 look the same";
    }
    for (size_t i = 0; i < kCatalogue.size(); ++i) {
        // Starting at i + 1 compares each pair once and no skin with itself: 435 pairs for 30
        // skins.
        for (size_t j = i + 1; j < kCatalogue.size(); ++j) {
            EXPECT_GT(Difference(heads[i], heads[j]), 6.0) << kCatalogue[i] << " vs " << kCatalogue[j] << " heads";
            EXPECT_GT(Difference(bodies[i], bodies[j]), 6.0) << kCatalogue[i] << " vs " << kCatalogue[j] << " bodies";
        }
    }
}

TEST_F(BakedAssets, WheelSectorsPayThePrizeOfEachStopAngle) {
    // Stop angle -> prize, as the wheel pays it.
    const std::map<int, int> prizes{{0, 0}, {45, 100}, {90, 0}, {135, 50}, {180, 0}, {225, 100}, {270, 0}, {315, 1000}};
    const auto& sectors = manifest["wheel"]["sectors"];
    ASSERT_EQ(sectors.size(), 8u);
    EXPECT_EQ(manifest["wheel"]["pointer"], "top");
    for (const auto& s : sectors) {
        const int angle = s["angle"];
        // Fatal, so that at() below is never asked for an angle outside the table.
        ASSERT_TRUE(prizes.contains(angle)) << angle;
        EXPECT_EQ(s["coins"].get<int>(), prizes.at(angle)) << "sector at " << angle;
    }
}

TEST_F(BakedAssets, EverySoundIsAValidAudibleWave) {
    const auto& sounds = manifest["sounds"];
    // First the required names, then every sound in the manifest is decoded and measured.
    for (const std::string& name : kSounds) {
        EXPECT_TRUE(sounds.contains(name)) << name;
    }
    for (const auto& [name, s] : sounds.items()) {
        const auto wav = ReadWav(kAssets / s["file"].get<std::string>());
        ASSERT_TRUE(wav.has_value()) << name;
        EXPECT_EQ(wav->channels, 1) << name;
        EXPECT_EQ(wav->sampleRate, 44100) << name;
        // Needed before the divisions by the sample count and the front and back reads below.
        ASSERT_FALSE(wav->samples.empty()) << name;
        // One millisecond of slack is about 44 samples.
        EXPECT_NEAR(wav->samples.size() / 44100.0, s["seconds"].get<double>(), 1e-3) << name;
        double sq = 0, level = 0, change = 0;
        int peak = 0;
        for (size_t i = 0; i < wav->samples.size(); ++i) {
            const int v = wav->samples[i];
            sq += static_cast<double>(v) * v;
            peak = std::max(peak, std::abs(v));
            level += std::abs(v);
            if (i > 0) {
                // For a sine, change over level is about 2 * sin(pi * f / 44100): roughly 0.14 at
                // 1 kHz and 0.70 at 5 kHz.
                change += std::abs(v - wav->samples[i - 1]);
            }
        }
        // Sample-to-sample change against level grows with pitch; above 0.8 the sound is shrill
        // (most of its energy well above 5 kHz).
        EXPECT_LT(change / std::max(1.0, level), 0.8) << name << " is shrill";
        // Loudness as a fraction of full scale; 0.02 corresponds to a sample level of about 655.
        const double rms = std::sqrt(sq / static_cast<double>(wav->samples.size())) / 32768.0;
        EXPECT_GT(rms, 0.02) << name << " is (nearly) silent";
        // Stays below the 16-bit limit of 32767, so a wave flattened at full scale fails.
        EXPECT_LT(peak, 32000) << name << " clips";
        const int first = wav->samples.front();
        const int last = wav->samples.back();
        if (s["loop"].get<bool>()) {
            // In a loop the last sample is followed by the first, so only the jump between them
            // matters, not their distance from zero.
            EXPECT_LT(std::abs(first - last), 3000) << name << " clicks where it loops";
        } else {
            // A one-shot starts from and returns to silence, so its end samples must lie close to
            // zero themselves.
            EXPECT_LT(std::abs(first), 200) << name << " starts with a click";
            EXPECT_LT(std::abs(last), 200) << name << " ends with a click";
        }
    }
}

TEST_F(BakedAssets, FontsNamedInTheManifestAreShipped) {
    ASSERT_TRUE(manifest["fonts"].contains("plain"));
    for (const auto& [role, file] : manifest["fonts"].items()) {
        const fs::path path = kAssets / file.get<std::string>();
        EXPECT_TRUE(fs::exists(path)) << role;
        // Existing isn't enough: an empty or stub file is caught by its size.
        EXPECT_GT(fs::file_size(path), 10000u) << role;
    }
}

}  // namespace
}  // namespace sa::baker
