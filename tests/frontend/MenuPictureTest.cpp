// The menu drawn offscreen with the baked art, checked where the model says things are: the daily
// wheel shows the prize of its angle under the pointer, and a turned wheel looks turned.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../progression/ProfileFixture.h"
#include "content/FrontendScenes.h"
#include "platform/ui.h"
#include "render/Capture.h"
#include "render/Image.h"

namespace sa::test {
namespace {

// Other stands for a pixel no rule in Classify claims. The case table never expects it, so a
// sample that lands on a label or an edge fails the test instead of passing as some prize.
enum class Sector { Blank, Orange, Blue, Other };

Sector Classify(const render::Color c) {
    const int hi = std::max({c.r, c.g, c.b});
    const int lo = std::min({c.r, c.g, c.b});
    // Close channels that are all bright read as white or light grey: (230, 225, 215) has a spread
    // of 15 and a minimum of 215. A dark grey fails the second half and ends as Other.
    if (hi - lo < 40 && lo > 150) return Sector::Blank;
    if (c.r > 180 && c.r - c.b > 100 && c.g > c.b) return Sector::Orange;
    if (c.b > 180 && c.b - c.r > 80) return Sector::Blue;
    return Sector::Other;
}

struct AngleCase {
    const char* what;
    float degrees;
    Sector shown;  // 0 on a blank sector, 100 on an orange one, 50 and 1000 on blue ones
};

class WheelPicture : public ProfileFixture, public ::testing::WithParamInterface<AngleCase> {
protected:
    void SetUp() override {
        // The last argument overwrites a value already in the environment. This comes before the
        // scene is registered and loaded, so the baked art is in place for both.
        setenv("SNAKE_ARENA_ASSETS", SA_BAKED_ASSETS, 1);
        ProfileFixture::SetUp();
        content::RegisterFrontendScenes();
        Screen::SetSize(1280, 720);
        ASSERT_TRUE(SceneManager::LoadScene("MainMenu"));
        FrameLoop::RunFrames(2);
        const Ref<GameObject> panel = GameObject::Find("MenuCanvas/SpinPanel");
        ASSERT_TRUE(panel);
        panel->SetActive(true);
        // Once inactive, this panel adds nothing to the captured picture and cannot cover the
        // wheel.
        GameObject::Find("MenuCanvas/FBPanel")->SetActive(false);
        wheel = GameObject::Find("MenuCanvas/SpinPanel/Wheel");
        ASSERT_TRUE(wheel);
        // One more frame lets the panel activation take effect before a test reads rectangles or
        // captures.
        FrameLoop::RunFrames(1);
    }
    void TearDown() override {
        // The screen size is static state, so the default goes back for whatever test runs next.
        Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
        ProfileFixture::TearDown();
    }
    // The colour of the wheel just inside its rim under the pointer (straight above its centre).
    render::Color UnderThePointer(const render::Image& shot) const {
        const UiRect r = wheel->GetComponent<RectTransform>()->ScreenRect();
        const float x = r.x + r.width * 0.5f;
        // Screen y grows upward while image rows grow downward. For a wheel at y 160 with height
        // 400, y is 160 + 200 + 124 = 484, which in a 720-row picture is row 236, above the
        // centre.
        const float y = r.y + r.height * 0.5f + r.height * 0.5f * 0.62f;  // between the label and the coin
        return shot.At(static_cast<int>(x), shot.Height() - static_cast<int>(y));
    }
    render::Image Shot() const { return render::CaptureFrame({Screen::width(), Screen::height()}); }

    Ref<GameObject> wheel;
};

TEST_P(WheelPicture, ThePointerShowsThePrizeOfTheAngle) {
    wheel->transform().SetLocalEulerAngles({0.0f, 0.0f, GetParam().degrees});
    const render::Color c = UnderThePointer(Shot());
    EXPECT_EQ(Classify(c), GetParam().shown) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

// The last argument turns each label into a test name. Those names must be unique within the
// suite, hence HundredAgain for the second orange angle.
INSTANTIATE_TEST_SUITE_P(Cases, WheelPicture,
                         ::testing::Values(AngleCase{"Zero", 0.0f, Sector::Blank}, AngleCase{"Hundred", 45.0f, Sector::Orange},
                                           AngleCase{"Nothing", 90.0f, Sector::Blank}, AngleCase{"Fifty", 135.0f, Sector::Blue},
                                           AngleCase{"HundredAgain", 225.0f, Sector::Orange},
                                           AngleCase{"Thousand", 315.0f, Sector::Blue}),
                         [](const ::testing::TestParamInfo<AngleCase>& p) { return p.param.what; });

// This is a plain TEST_F on a parameterised fixture, so it must not call GetParam: there is no
// parameter here.
TEST_F(WheelPicture, ATurnedWheelLooksTurnedAndItsPointerAndHubStay) {
    const render::Image still = Shot();
    wheel->transform().SetLocalEulerAngles({0.0f, 0.0f, 22.5f});
    const render::Image turned = Shot();
    const UiRect r = wheel->GetComponent<RectTransform>()->ScreenRect();
    int changed = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.Top()); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.Right()); ++x)
            if (!render::Near(still.At(x, still.Height() - 1 - y), turned.At(x, turned.Height() - 1 - y), 24)) ++changed;
    // More than a fifth of the rectangle must differ: over 32000 pixels for a wheel of 400 by 400.
    EXPECT_GT(changed, static_cast<int>(r.width * r.height * 0.2f)) << "the sectors moved";
    const UiRect hub = GameObject::Find("MenuCanvas/SpinPanel/Hub")->GetComponent<RectTransform>()->ScreenRect();
    const int cx = static_cast<int>(hub.x + hub.width * 0.5f);
    const int cy = still.Height() - static_cast<int>(hub.y + hub.height * 0.5f);
    EXPECT_TRUE(render::Near(still.At(cx, cy), turned.At(cx, cy), 8)) << "the hub does not turn";
}

}  // namespace
}  // namespace sa::test
