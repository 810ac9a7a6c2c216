// Arranging a screen per shape: the canvas that always holds its reference, the safe part of it, and
// elements that move to their shape's place whenever the screen changes, hidden or not.
#include <gtest/gtest.h>

#include "UiFixture.h"

namespace sa::test {
namespace {

class ShapeLayoutTest : public UiFixture {
protected:
    GameObject& MakeShapedCanvas(const float margin, const float portraitBand) {
        GameObject& go = GameObject::Create("Shaped");
        go.AddComponent<RectTransform>();
        auto& canvas = go.AddComponent<Canvas>();
        canvas.scaleMode = Canvas::ScaleMode::Expand;
        canvas.referenceResolution = {1280.0f, 720.0f};
        canvas.portraitReferenceResolution = {720.0f, 1280.0f};
        auto& area = go.AddComponent<SafeArea>();
        area.margin = margin;
        area.portraitBottomBand = portraitBand;
        return go;
    }
};

struct ExpandCase {
    int width, height;
    float scale;    // pixels per canvas unit
    float canvasW;  // canvas units
    float canvasH;
};

class CanvasExpand : public ShapeLayoutTest, public ::testing::WithParamInterface<ExpandCase> {};

TEST_P(CanvasExpand, TheWholeReferenceOfTheShapeFitsAndTheLongerSideGrows) {
    const ExpandCase c = GetParam();
    Screen::SetSize(c.width, c.height);
    const auto* canvas = MakeShapedCanvas(0.0f, 0.0f).GetComponent<Canvas>();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), c.scale);
    EXPECT_FLOAT_EQ(canvas->size().x, c.canvasW);
    EXPECT_FLOAT_EQ(canvas->size().y, c.canvasH);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CanvasExpand,
                         ::testing::Values(ExpandCase{720, 1280, 1.0f, 720.0f, 1280.0f}, ExpandCase{1080, 2340, 1.5f, 720.0f, 1560.0f},
                                           ExpandCase{1280, 720, 1.0f, 1280.0f, 720.0f}, ExpandCase{2560, 1080, 1.5f, 2560.0f / 1.5f, 720.0f},
                                           // A square screen is landscape: the 1280-wide reference sets the scale.
                                           ExpandCase{1000, 1000, 1000.0f / 1280.0f, 1280.0f, 1280.0f}));

TEST_F(ShapeLayoutTest, AnElementTakesItsShapesPlaceAtOnceWhenTheScreenTurnsEvenWhileHidden) {
    Screen::SetSize(1280, 720);
    GameObject& canvas = MakeShapedCanvas(0.0f, 0.0f);
    GameObject& panel = MakeElement("Panel", canvas, {0.0f, 0.0f}, {10.0f, 10.0f});
    GameObject& button = MakeElement("Button", panel, {0.0f, 0.0f}, {10.0f, 10.0f});
    ShapeLayout::Attach(button, RectPlacement::At({0.0f, 0.0f}, {20.0f, 10.0f}, {200.0f, 80.0f}),
                        RectPlacement::At({1.0f, 1.0f}, {-20.0f, -10.0f}, {300.0f, 90.0f}, 0.5f));
    ShapeLayout::Attach(panel, RectPlacement::Fill(), RectPlacement::Fill());
    panel.SetActive(false);
    auto* rect = button.GetComponent<RectTransform>();
    EXPECT_EQ(rect->ScreenRect(), (UiRect{20.0f, 10.0f, 200.0f, 80.0f}));

    Screen::SetSize(720, 1280);
    // Top-right corner, scaled by half about its pivot (the corner itself).
    EXPECT_EQ(rect->ScreenRect(), (UiRect{720.0f - 20.0f - 150.0f, 1280.0f - 10.0f - 45.0f, 150.0f, 45.0f}));
    Screen::SetSize(1280, 720);
    EXPECT_EQ(rect->ScreenRect(), (UiRect{20.0f, 10.0f, 200.0f, 80.0f}));
}

TEST_F(ShapeLayoutTest, ChildrenOfTheCanvasKeepToItsSafePartAndThePortraitBannerBand) {
    Screen::SetSize(720, 1280);
    GameObject& canvas = MakeShapedCanvas(12.0f, 100.0f);
    GameObject& fill = MakeElement("Fill", canvas, {0.0f, 0.0f}, {0.0f, 0.0f});
    ShapeLayout::Attach(fill, RectPlacement::Fill(0.0f, 0.0f, 0.0f, 50.0f), RectPlacement::Fill(0.0f, 0.0f, 0.0f, 50.0f));
    GameObject& corner = MakeElement("Corner", canvas, {0.0f, 0.0f}, {0.0f, 0.0f});
    ShapeLayout::Attach(corner, RectPlacement::At({0.0f, 0.0f}, {0.0f, 0.0f}, {100.0f, 40.0f}),
                        RectPlacement::At({0.0f, 0.0f}, {0.0f, 0.0f}, {100.0f, 40.0f}));
    auto* fillRect = fill.GetComponent<RectTransform>();
    auto* cornerRect = corner.GetComponent<RectTransform>();
    EXPECT_EQ(fillRect->ScreenRect(), (UiRect{12.0f, 112.0f, 696.0f, 1280.0f - 112.0f - 12.0f - 50.0f}));
    EXPECT_EQ(cornerRect->ScreenRect(), (UiRect{12.0f, 112.0f, 100.0f, 40.0f}));

    // A notch and a gesture bar, in pixels; the canvas here is at one pixel per unit.
    Screen::SetSafeInsets({30.0f, 0.0f, 20.0f, 60.0f});
    EXPECT_EQ(fillRect->ScreenRect(), (UiRect{42.0f, 132.0f, 666.0f, 1280.0f - 132.0f - 72.0f - 50.0f}));
    Screen::SetSafeInsets({});

    // Landscape keeps no band: the banner sits between the bottom corners.
    Screen::SetSize(1280, 720);
    EXPECT_EQ(cornerRect->ScreenRect(), (UiRect{12.0f, 12.0f, 100.0f, 40.0f}));
}

}  // namespace
}  // namespace sa::test
