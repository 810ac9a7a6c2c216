// A popup's stage inside a shade over the whole menu takes its panel's rectangle on every screen,
// a notched phone's insets included, shown at once or after the screen turned while it was hidden.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "content/UiKit.h"

namespace sa::test {
namespace {

struct StageCase {
    int width, height;
    ScreenInsets insets;  // pixels
};

void ExpectSameRect(const UiRect& got, const UiRect& want, const std::string& where) {
    constexpr float e = 0.01f;
    EXPECT_NEAR(got.x, want.x, e) << where;
    EXPECT_NEAR(got.y, want.y, e) << where;
    EXPECT_NEAR(got.width, want.width, e) << where;
    EXPECT_NEAR(got.height, want.height, e) << where;
}

class PanelStageTest : public UiFixture, public ::testing::WithParamInterface<StageCase> {
protected:
    void TearDown() override {
        Screen::SetSafeInsets({});
        UiFixture::TearDown();
    }
};

TEST_P(PanelStageTest, TheStageTakesItsPanelsRectangleWithTheDevicesInsets) {
    const StageCase c = GetParam();
    const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height);
    Screen::SetSize(1280, 720);
    GameObject& canvas = content::MakeCanvas("Menu", 0, true);
    GameObject& panel = content::MakePanel("Panel", canvas.transform(), "PANEL");
    GameObject& shade = content::MakeShade("Popup", canvas.transform());
    GameObject& stage = content::MakePanelStage("Stage", shade.transform(), panel);
    shade.SetActive(false);

    // The screen turns and the notch appears while the popup is hidden.
    Screen::SetSize(c.width, c.height);
    Screen::SetSafeInsets(c.insets);
    shade.SetActive(true);
    auto& panelRect = *panel.GetComponent<RectTransform>();
    auto& stageRect = *stage.GetComponent<RectTransform>();
    const UiRect shown = panelRect.ScreenRect();
    // The insets did move the panel: it keeps clear of each of them.
    EXPECT_GE(shown.x, c.insets.left) << where;
    EXPECT_GE(shown.y, c.insets.bottom) << where;
    EXPECT_LE(shown.Right(), static_cast<float>(c.width) - c.insets.right) << where;
    EXPECT_LE(shown.Top(), static_cast<float>(c.height) - c.insets.top) << where;
    ExpectSameRect(stageRect.ScreenRect(), shown, where + ", shown after the change");

    // And again when the screen turns while the popup is on show, the notch going with it.
    Screen::SetSize(c.height, c.width);
    Screen::SetSafeInsets({c.insets.bottom, c.insets.top, c.insets.right, c.insets.left});
    ExpectSameRect(stageRect.ScreenRect(), panelRect.ScreenRect(), where + ", turned while shown");
}

INSTANTIATE_TEST_SUITE_P(NotchedScreens, PanelStageTest,
                         ::testing::Values(StageCase{720, 1280, {0.0f, 0.0f, 40.0f, 88.0f}},
                                           StageCase{1080, 2340, {0.0f, 0.0f, 63.0f, 132.0f}},
                                           StageCase{1280, 720, {88.0f, 30.0f, 21.0f, 0.0f}},
                                           StageCase{2560, 1080, {132.0f, 132.0f, 63.0f, 0.0f}}),
                         [](const ::testing::TestParamInfo<StageCase>& c) {
                             return std::to_string(c.param.width) + "x" + std::to_string(c.param.height);
                         });

}  // namespace
}  // namespace sa::test
