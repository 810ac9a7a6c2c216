/*
 * Tests the card strip, the sprite sheet preview that follows it, and the loading of that preview
 * from a bundle on disk. The fixtures build on one another: Strip makes a scrollbar and cards,
 * Preview adds an image and sheets driven by the strip's card index, and Bundles adds a folder
 * with an encoded file. Strip and preview tests advance frame by frame and compare exact positions
 * or sprite names. Bundle tests write the file first, then request the asset and poll until the
 * request ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "../progression/ProfileFixture.h"
#include "../support/ScratchFolder.h"
#include "frontend/CustomMenu.h"
#include "frontend/SpriteSheetAnim.h"
#include "platform/bundles.h"
#include "platform/image.h"
#include "platform/ui.h"

namespace sa::test {
namespace {

class Strip : public ProfileFixture {
protected:
    // The cards are in place before the menu component is added, and the one frame lets it work
    // out its snap positions from their number. Tests may read Pos straight after this.
    void Make(const int cards) {
        GameObject& barObject = GameObject::Create("Bar");
        bar = &barObject.AddComponent<Scrollbar>();
        GameObject& content = GameObject::Create("Content");
        for (int i = 0; i < cards; ++i) GameObject::Create("Card" + std::to_string(i), content.transform());
        menu = &content.AddComponent<CustomMenu>();
        menu->ScrollBar = &barObject;
        FrameLoop::RunFrame();
    }
    Scrollbar* bar = nullptr;
    CustomMenu* menu = nullptr;
};

TEST_F(Strip, SnapPositionsAndWindowsFollowTheCardCount) {
    Make(5);
    // Positions are spaced by 1 / (cards - 1), here 0.25.
    EXPECT_EQ(menu->Pos, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    struct Case {
        float scrollPos;
        int card;  // -1: on a window edge, no card
    };
    // A card's window reaches half a step, 0.125, to either side: 0.3 lies between 0.125 and 0.375
    // and belongs to card 1. The edges themselves belong to no card, and 0.125 and 0.375 are exact
    // in binary, so those cases land right on them.
    for (const Case c : {Case{0.1f, 0}, Case{0.3f, 1}, Case{0.62f, 2}, Case{0.9f, 4}, Case{0.375f, -1}, Case{0.125f, -1}}) {
        // No card has the number 99, so finding it unchanged proves that nothing was written.
        menu->posBtn = 99;
        bar->SetValue(0.5f);
        menu->ScrollPos = c.scrollPos;
        FrameLoop::RunFrame();
        if (c.card < 0) {
            EXPECT_EQ(menu->posBtn, 99) << c.scrollPos;
            EXPECT_FLOAT_EQ(bar->value(), 0.5f) << "an edge snaps nowhere";
        } else {
            EXPECT_EQ(menu->posBtn, c.card) << c.scrollPos;
            // The bar covers a tenth of the remaining distance per frame: for card 0 it goes from
            // 0.5 to 0.45.
            EXPECT_FLOAT_EQ(bar->value(), 0.5f + (menu->Pos[static_cast<std::size_t>(c.card)] - 0.5f) * 0.1f);
        }
    }
}

TEST_F(Strip, TheFrontCardGrowsAndTheArrowsStopAtTheEnds) {
    Make(3);
    menu->Previous();
    EXPECT_EQ(menu->posBtn, 0);
    // Enough frames for the easing to settle within the tolerance below.
    for (int i = 0; i < 120; ++i) FrameLoop::RunFrame();
    EXPECT_NEAR(menu->transform().GetChild(0)->localScale().x, 1.0f, 1e-3f);
    EXPECT_NEAR(menu->transform().GetChild(1)->localScale().x, 0.6f, 1e-3f);
    menu->Next();
    menu->Next();
    // Three cards, so the third call has nowhere to go and the index stays at 2.
    menu->Next();
    EXPECT_EQ(menu->posBtn, 2);
    // The target jumps at once while the bar eases after it. At a tenth per frame, 120 frames
    // leave about 0.000003 of the distance.
    EXPECT_EQ(menu->ScrollPos, 1.0f);
    for (int i = 0; i < 120; ++i) FrameLoop::RunFrame();
    EXPECT_NEAR(bar->value(), 1.0f, 1e-3f) << "the strip eases to the chosen card";
    EXPECT_NEAR(menu->transform().GetChild(2)->localScale().y, 1.0f, 1e-3f);
}

TEST_F(Strip, TheUnlockStripMovesAThousandthPerFrameWhileHeld) {
    GameObject& barObject = GameObject::Create("AchBar");
    bar = &barObject.AddComponent<Scrollbar>();
    auto& mover = barObject.AddComponent<CustomMenuAch>();
    mover.ScrollBar = &barObject;
    FrameLoop::RunFrame();
    bar->SetValue(0.5f);
    mover.Next();
    for (int i = 0; i < 10; ++i) FrameLoop::RunFrame();
    // Ten frames at 0.001 each. After deafult() a further frame must add nothing.
    EXPECT_NEAR(bar->value(), 0.51f, 1e-5f);
    mover.deafult();
    FrameLoop::RunFrame();
    EXPECT_NEAR(bar->value(), 0.51f, 1e-5f);
}

// A preview with sheets of `frames` sprites named "s<sheet>f<frame>".
class Preview : public Strip {
protected:
    // The strip here serves just to hold posBtn, which picks the sheet. Tests set timePerFrame and
    // posBtn themselves.
    void MakePreview(const int frames) {
        Make(2);
        menu->SetEnabled(false);  // the strip index is set by hand below
        GameObject& go = GameObject::Create("Preview");
        image = &go.AddComponent<Image>();
        anim = &go.AddComponent<SpriteSheetAnim>();
        anim->mImage = image;
        anim->customMenu = menu;
        for (int s = 0; s < SpriteSheetAnim::kSheets; ++s)
            for (int f = 0; f < frames; ++f) anim->snakes[static_cast<std::size_t>(s)].push_back(Sprite{"s" + std::to_string(s) + "f" + std::to_string(f)});
    }
    // The sprite shown after each of the next n frames.
    std::vector<std::string> Watch(const int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            FrameLoop::RunFrame();
            out.push_back(image->sprite.name);
        }
        return out;
    }
    Image* image = nullptr;
    SpriteSheetAnim* anim = nullptr;
};

TEST_F(Preview, FramesRunOneToLastThenTheLastHoldsForTwoPeriods) {
    Time::UseFixedStep(1.0 / 47.0);
    MakePreview(4);
    // Slightly shorter than the fixed step, so rounding cannot leave a step just under the period
    // and delay a frame.
    anim->timePerFrame = 1.0f / 47.0f - 1e-6f;  // one frame per step
    menu->posBtn = 1;
    const auto seen = Watch(9);
    // Frame 0 is never shown. With four frames the cycle is 1, 2, 3, 3, so the last picture takes
    // two of every four steps.
    EXPECT_EQ(seen, (std::vector<std::string>{"s1f1", "s1f2", "s1f3", "s1f3", "s1f1", "s1f2", "s1f3", "s1f3", "s1f1"}));
    EXPECT_TRUE(image->enabled()) << "shown once two frame periods have passed";
}

TEST_F(Preview, AStripIndexBeyondTheSheetsKeepsTheLastPicture) {
    Time::UseFixedStep(1.0 / 47.0);
    MakePreview(3);
    anim->timePerFrame = 1.0f / 47.0f - 1e-6f;
    Watch(2);
    const std::string last = image->sprite.name;
    // An index with no sheet behind it must be ignored rather than used to read snakes.
    menu->posBtn = 30;
    Watch(5);
    EXPECT_EQ(image->sprite.name, last);
}

// Bundles on disk: one page, one asset of the preview's kind.
class Bundles : public Preview {
protected:
    void SetUp() override {
        Preview::SetUp();
        // Per process: tests of this suite run side by side, and a seed drawn from the clock can repeat.
        folder = sa::test::ScratchFolder("bundles");
        ContentBundles::SetSourceFolder(folder);
        // Registers the asset kind named in the manifest before any bundle is requested.
        RegisterSpriteSheetAnimKind();
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        Preview::TearDown();
    }
    // One red page of 8 by 4 pixels holds two frames side by side. A frame is listed as page, x,
    // y, width and height, so {0, 4, 0, 4, 4} is the right half of page 0.
    std::vector<std::uint8_t> Bundle() const {
        Texture2D page(8, 4);
        page.Fill({255, 0, 0, 255});
        nlohmann::json manifest = {{"assets", {{"SnakeSpriteSheetAnim", {{"kind", "SpriteSheetAnim"}, {"fps", 47},
                                                                        {"sheets", {{{0, 0, 0, 4, 4}, {0, 4, 0, 4, 4}}}}}}}}};
        return BundleFormat::Encode(manifest, {page.EncodeToPNG()});
    }
    // Replaces any earlier file, and the stream closes on return, so the bundle is complete on
    // disk before a test requests it.
    void Write(const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(folder / "snake-anim.sabundle", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Polls the way a frame task does, bounded in wall-clock time.
    static bool Finish(BundleRequest& request) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!request.isDone() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Asks once more after the loop, so a request that ends right at the deadline still counts
        // as finished.
        return request.isDone();
    }
    std::filesystem::path folder;
};

TEST_F(Bundles, AWrittenBundleLoadsAsATemplateWithItsFrames) {
    Write(Bundle());
    const auto request = ContentBundles::LoadAssetAsync("snake-anim", "SnakeSpriteSheetAnim");
    ASSERT_TRUE(request);
    ASSERT_TRUE(Finish(*request));
    ASSERT_TRUE(request->asset()) << request->error();
    const auto* loaded = request->asset()->GetComponent<SpriteSheetAnim>();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->snakes[0].size(), 2u);
    EXPECT_EQ(loaded->snakes[0][1].rect, (UiRect{4.0f, 0.0f, 4.0f, 4.0f}));
    // Column 5 lies in the second frame, which spans columns 4 to 7.
    EXPECT_EQ(loaded->snakes[0][1].texture->GetPixel(5, 1), (Color32{255, 0, 0, 255}));
    EXPECT_NEAR(loaded->timePerFrame, 1.0f / 47.0f, 1e-7f);
}

TEST_F(Bundles, MissingDamagedOrForeignBundlesGiveNoAssetAndNeverCrash) {
    auto damaged = Bundle();
    // Changes bits in the last byte alone, leaving the length intact; the next case cuts the file
    // in half instead.
    damaged.back() ^= 0x5a;
    auto truncated = Bundle();
    truncated.resize(truncated.size() / 2);
    std::vector<std::uint8_t> foreign(64, 7);
    // The empty vector writes a file of zero bytes, which is a different case from the missing
    // file below.
    for (const auto& bytes : {damaged, truncated, foreign, std::vector<std::uint8_t>{}}) {
        Write(bytes);
        const auto request = ContentBundles::LoadAssetAsync("snake-anim", "SnakeSpriteSheetAnim");
        ASSERT_TRUE(request && Finish(*request));
        EXPECT_FALSE(request->asset());
        // A failed load must carry a reason as well as no asset.
        EXPECT_FALSE(request->error().empty());
    }
    std::filesystem::remove(folder / "snake-anim.sabundle");
    const auto missing = ContentBundles::LoadAssetAsync("snake-anim", "SnakeSpriteSheetAnim");
    ASSERT_TRUE(missing && Finish(*missing));
    EXPECT_FALSE(missing->asset());
    // A good bundle is put back, so the next failure can come only from the asset name.
    Write(Bundle());
    const auto wrongAsset = ContentBundles::LoadAssetAsync("snake-anim", "Nothing");
    ASSERT_TRUE(wrongAsset && Finish(*wrongAsset));
    EXPECT_FALSE(wrongAsset->asset());
    // A name that climbs out of the folder gets no request at all, unlike the failures above,
    // which give a request that ends with an error.
    EXPECT_FALSE(ContentBundles::LoadAssetAsync("../snake-anim", "SnakeSpriteSheetAnim")) << "names stay inside the folder";
}

// Manifests whose asset entry has the wrong shape: the request ends with a reason, it never throws.
TEST_F(Bundles, AMisshapenManifestEntryGivesNoAssetAndAReason) {
    Texture2D page(4, 4);
    // Four shapes: kind as an array, kind as a number, and the whole entry as an array or a plain
    // string. The JSON library throws when a value is read as the wrong type, so the loader has to
    // turn that into an error text.
    for (const nlohmann::json& entry : {nlohmann::json{{"kind", nlohmann::json::array({1})}}, nlohmann::json{{"kind", 5}},
                                        nlohmann::json::array({"SpriteSheetAnim"}), nlohmann::json("SpriteSheetAnim")}) {
        Write(BundleFormat::Encode({{"assets", {{"SnakeSpriteSheetAnim", entry}}}}, {page.EncodeToPNG()}));
        const auto request = ContentBundles::LoadAssetAsync("snake-anim", "SnakeSpriteSheetAnim");
        ASSERT_TRUE(request);
        // Declared outside the macro so that the result is still there for the assertion after it.
        bool finished = false;
        EXPECT_NO_THROW(finished = Finish(*request)) << entry.dump();
        ASSERT_TRUE(finished);
        EXPECT_FALSE(request->asset());
        EXPECT_FALSE(request->error().empty()) << entry.dump();
    }
}

}  // namespace
}  // namespace sa::test
