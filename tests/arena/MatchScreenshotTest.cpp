// The match as a player sees it, drawn offscreen at a landscape and a phone size: a varied picture,
// the local head at the centre, the HUD's labels, and the HUD drawn in all four corners.
#include <cstdlib>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "MatchFixture.h"
#include "platform/engine_driver.h"
#include "platform/visuals.h"
#include "render/Capture.h"
#include "render/Image.h"

namespace sa::test {
namespace {

// Draws the running match offscreen and checks it once for each size in the list at the end. SetUp
// loads the scene, waits until it is in a room, plays three seconds and only then switches the
// screen to the size under test. The head and HUD tests work by difference: one shot with the
// thing visible, one with it hidden and no frame step between them, so Changed() counts the pixels
// that thing accounts for. The label test asks the driver and the layout instead of the picture.
struct ScreenSize {
    int width, height;
};

class MatchScreenshotTest : public MatchOverWireTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        // Set before the base set-up so that it is in place for whatever loads from then on; the
        // final 1 replaces a value already in the environment.
        setenv("SNAKE_ARENA_ASSETS", SA_BAKED_ASSETS, 1);
        MatchOverWireTest::SetUp();
        UiDriverCommands::Install();
        ArenaContent::RegisterScene();
        SettingsStore::SetString("display_name", "Tester");
        ASSERT_TRUE(SceneManager::LoadScene("GameScene222"));
        ASSERT_TRUE(RunUntil([] { return Network::InRoom(); }));
        // 180 frames, time for the local controller and its snake to appear; the tests dereference
        // both, so the asserts below stop a run without them.
        RunSeconds(3.0);
        ASSERT_TRUE(PlayerControl::Mine);
        ASSERT_TRUE(PlayerControl::Mine->SnakeInstance());
        size = {GetParam().width, GetParam().height};
        Screen::SetSize(size.w, size.h);
    }

    render::Image Shot() const { return render::CaptureFrame(size); }

    // Pixels of a rectangle (fractions of the picture) that differ between two shots.
    static int Changed(const render::Image& a, const render::Image& b, const float fx, const float fy, const float fw,
                       const float fh) {
        // Fractions are cut to whole pixels and the far edge is left out: at 1280 wide, 0.78 with
        // a width of 0.22 covers columns 998 to 1279, so a rectangle touching the border never
        // reads past it.
        const int x0 = static_cast<int>(fx * static_cast<float>(a.Width()));
        const int y0 = static_cast<int>(fy * static_cast<float>(a.Height()));
        const int x1 = static_cast<int>((fx + fw) * static_cast<float>(a.Width()));
        const int y1 = static_cast<int>((fy + fh) * static_cast<float>(a.Height()));
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!render::Near(a.At(x, y), b.At(x, y), 24)) ++n;
        return n;
    }

    render::PixelSize size{0, 0};
};

TEST_P(MatchScreenshotTest, TheFrameIsAVariedPictureOfTheArena) {
    const render::Image frame = Shot();
    ASSERT_EQ(frame.Width(), size.w);
    ASSERT_EQ(frame.Height(), size.h);
    EXPECT_LT(render::DominantColourShare(frame), 0.9) << "blank or nearly one colour";
}

TEST_P(MatchScreenshotTest, TheLocalHeadIsDrawnAtTheCentre) {
    const render::Image with = Shot();
    auto* head = PlayerControl::Mine->SnakeInstance()->GetComponentInChildren<SnakeHead>(true);
    ASSERT_TRUE(head);
    auto* sprite = head->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(sprite);
    sprite->SetEnabled(false);
    const render::Image without = Shot();
    // The head covers a good patch of the centre square and nothing of the corners' ground.
    const int centre = Changed(with, without, 0.45f, 0.45f, 0.10f, 0.10f);
    // At 1280 x 720 this asks for more than 460 changed pixels out of roughly 9216 in the centre
    // square, about 5 percent.
    EXPECT_GT(centre, size.w * size.h / 2000) << "head pixels near the centre";
    EXPECT_EQ(Changed(with, without, 0.0f, 0.4f, 0.1f, 0.2f), 0) << "the head is drawn only where it is";
}

TEST_P(MatchScreenshotTest, TheHudIsDrawnInEveryCorner) {
    const render::Image with = Shot();
    const Ref<GameObject> hud = GameObject::Find("Canvas/GameplayPanel");
    ASSERT_TRUE(hud);
    hud->SetActive(false);
    const render::Image without = Shot();
    hud->SetActive(true);
    struct Corner {
        const char* what;
        float x, y;
    };
    // Picture rows run top-down: y 0 is the top edge.
    for (const Corner c : {Corner{"picture and level, top left", 0.0f, 0.0f}, Corner{"ranking board, top right", 0.78f, 0.0f},
                           Corner{"joystick, bottom left", 0.0f, 0.8f}, Corner{"boost button, bottom right", 0.78f, 0.8f}}) {
        // The limit is 2304 pixels at either size, a quarter of a percent of the picture, while a
        // corner patch covers about 4.4 percent.
        EXPECT_GT(Changed(with, without, c.x, c.y, 0.22f, 0.2f), size.w * size.h / 400) << c.what;
    }
}

TEST_P(MatchScreenshotTest, TheHudReadsItsLabelsOnScreen) {
    Driver driver;
    const auto reply = nlohmann::json::parse(driver.Handle(R"({"cmd":"texts"})"));
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    std::set<std::string> texts;
    for (const auto& item : reply["items"]) texts.insert(item["text"].get<std::string>());
    for (const char* expected : {"Energy: 100", "Level 1", "TOP"}) EXPECT_TRUE(texts.count(expected)) << expected;
    bool mass = false;
    // The mass is not pinned to a number, so a label that starts with the prefix is enough; rfind
    // from position 0 can match nowhere else.
    for (const std::string& t : texts) mass = mass || t.rfind("Mass: ", 0) == 0;
    EXPECT_TRUE(mass);
    // Every HUD label lies inside the screen at this size.
    for (const char* path : {"Canvas/GameplayPanel/EnergyText", "Canvas/GameplayPanel/LevelText", "Canvas/GameplayPanel/MassText",
                             "Canvas/GameplayPanel/CoinsText", "Canvas/GameplayPanel/EggsText", "Canvas/GameplayPanel/Ranking"}) {
        const Ref<GameObject> go = GameObject::Find(path);
        ASSERT_TRUE(go) << path;
        const UiRect r = go->GetComponent<RectTransform>()->ScreenRect();
        EXPECT_GE(r.x, 0.0f) << path;
        EXPECT_GE(r.y, 0.0f) << path;
        EXPECT_LE(r.x + r.width, static_cast<float>(size.w) + 0.5f) << path;
        EXPECT_LE(r.y + r.height, static_cast<float>(size.h) + 0.5f) << path;
    }
}

// The sizes become test name suffixes such as 1280x720; GoogleTest accepts only letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(Sizes, MatchScreenshotTest, ::testing::Values(ScreenSize{1280, 720}, ScreenSize{720, 1280}),
                         [](const auto& p) { return std::to_string(p.param.width) + "x" + std::to_string(p.param.height); });

}  // namespace
}  // namespace sa::test
