/*
 * Builds small element trees on a canvas and checks how they are placed, turned, hit, locked and
 * edited. The fixture's helpers make each tree, and the tests read the outcome back through
 * RectTransform, UiQuery and the widgets' own state. Where a test does not set the screen size,
 * the numbers rest on a screen of 1080 by 1920, so a centre-anchored element at position zero has
 * its pivot at (540, 960). Positions grow rightwards and upwards. Results are read straight after
 * a change without running a frame, except where a dragged scrollbar has to reach its list.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"

namespace sa::test {
namespace {

using UiModel = UiFixture;

// The canvas rect stays in reference units whatever the screen size, while the screen rect is that
// rect times the scale factor. On 540 x 960 the factor is 0.5, so (540, 910, 200, 100) becomes
// (270, 455, 100, 50).
TEST_F(UiModel, CanvasScalesTheReferenceLayoutToTheScreen) {
    Screen::SetSize(540, 960);
    GameObject& canvas = MakeCanvas();
    GameObject& box = MakeElement("Box", canvas, {100.0f, 0.0f}, {200.0f, 100.0f});
    auto* rect = box.GetComponent<RectTransform>();
    // The left edge is the centre 540, less half the width, plus the anchored offset of 100. The
    // bottom edge is 960 less half the height.
    EXPECT_EQ(rect->CanvasRect(), (UiRect{540.0f - 100.0f + 100.0f, 960.0f - 50.0f, 200.0f, 100.0f}));
    EXPECT_EQ(rect->ScreenRect(), (UiRect{270.0f, 455.0f, 100.0f, 50.0f}));  // half size on half the pixels
}

// The anchors span the whole parent and the size is zero, so the panel is as large as the canvas.
// Moved down by 1920 its top edge lies exactly on the screen's bottom edge, and that shared edge
// does not count as shown.
TEST_F(UiModel, FullScreenPanelMovedByTheScreenHeightLeavesTheScreen) {
    GameObject& canvas = MakeCanvas();
    GameObject& panel = MakeElement("Panel", canvas, {0.0f, 0.0f}, {0.0f, 0.0f});
    auto* rect = panel.GetComponent<RectTransform>();
    rect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    // The offset is in canvas units but is taken from the screen height. The two agree here
    // because the scale factor is 1; on a screen of another size they would differ.
    rect->SetAnchoredPosition({0.0f, -static_cast<float>(Screen::height())});
    EXPECT_EQ(rect->ScreenRect(), (UiRect{0.0f, -1920.0f, 1080.0f, 1920.0f}));
    EXPECT_FALSE(UiQuery::IsShown(*rect));
    rect->SetAnchoredPositionY(0.0f);
    EXPECT_TRUE(UiQuery::IsShown(*rect));
}

// Transform and RectTransform are two views of one position, so a write to the transform must show
// in anchoredPosition at once. The stick starts at A's centre (240, 960) and B's centre is (840,
// 1160), which gives the offset (-600, -200) after the move to B.
TEST_F(UiModel, MovingTheTransformMovesTheElementAndItsAnchoredPosition) {
    GameObject& canvas = MakeCanvas();
    GameObject& a = MakeElement("A", canvas, {-300.0f, 0.0f}, {100.0f, 100.0f});
    GameObject& b = MakeElement("B", canvas, {300.0f, 200.0f}, {100.0f, 100.0f});
    GameObject& stick = MakeElement("Stick", a, {0.0f, 0.0f}, {20.0f, 20.0f});
    auto* stickRect = stick.GetComponent<RectTransform>();
    const UiRect before = stickRect->CanvasRect();
    // Re-parent keeping the world position: the stick stays put, now offset from its new parent.
    stick.transform().SetParent(&b.transform(), true);
    EXPECT_EQ(stickRect->CanvasRect(), before);
    EXPECT_EQ(stickRect->anchoredPosition(), (Vec2{-600.0f, -200.0f}));
    // A local position of zero puts the stick's pivot on its new parent's, so the two centres
    // coincide and the old offset is gone.
    stick.transform().SetLocalPosition(Vec3{0.0f});
    EXPECT_EQ(stickRect->anchoredPosition(), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(stickRect->CanvasRect().Center(), b.GetComponent<RectTransform>()->CanvasRect().Center());
}

// The label's pivot is 100 to the right of the wheel's at (540, 960). A quarter turn
// counter-clockwise carries that offset from (100, 0) to (0, 100), so the pivot lands on (540,
// 1060).
TEST_F(UiModel, ATurnedElementTurnsItsChildrenAboutItsPivot) {
    GameObject& canvas = MakeCanvas();
    GameObject& wheel = MakeElement("Wheel", canvas, {0.0f, 0.0f}, {400.0f, 400.0f});
    GameObject& label = MakeElement("Label", wheel, {100.0f, 0.0f}, {40.0f, 20.0f});
    auto* wheelRect = wheel.GetComponent<RectTransform>();
    auto* labelRect = label.GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(wheelRect->ScreenAngle(), 0.0f);
    EXPECT_EQ(labelRect->ScreenPivot(), (Vec2{640.0f, 960.0f}));
    // A quarter turn counter-clockwise, as a wheel stepping up its z angle turns.
    wheel.transform().Rotate({0.0f, 0.0f, 90.0f});
    // Angles and turned positions come out of trigonometry, so they are compared with a small
    // tolerance instead of exactly.
    EXPECT_NEAR(wheelRect->ScreenAngle(), 90.0f, 1e-3f);
    EXPECT_NEAR(labelRect->ScreenAngle(), 90.0f, 1e-3f);
    EXPECT_NEAR(labelRect->ScreenPivot().x, 540.0f, 1e-3f);
    EXPECT_NEAR(labelRect->ScreenPivot().y, 1060.0f, 1e-3f);
    // The wheel itself stays where it was: it turns about its own pivot.
    EXPECT_EQ(wheelRect->ScreenRect(), (UiRect{340.0f, 760.0f, 400.0f, 400.0f}));
    // Angles add up along the parent chain: the wheel's 90 plus the label's own -30 gives 60.
    label.transform().Rotate({0.0f, 0.0f, -30.0f});
    EXPECT_NEAR(labelRect->ScreenAngle(), 60.0f, 1e-3f);
}

// With a constant pixel size one canvas unit is one pixel, so a resize moves the corner without
// scaling the element. The left edge goes from 1080 - 10 - 100 = 970 to 1280 - 10 - 100 = 1170,
// and the anchored position itself stays as it was set.
TEST_F(UiModel, CornerAnchoredElementsFollowAScreenResize) {
    GameObject& canvas = MakeCanvas();
    canvas.GetComponent<Canvas>()->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    GameObject& corner = MakeElement("Corner", canvas, {0.0f, 0.0f}, {100.0f, 50.0f});
    auto* rect = corner.GetComponent<RectTransform>();
    rect->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    // The pivot is at the top right too, so the offset of -10 is measured from the element's own
    // top right corner and leaves a 10 pixel margin on both sides.
    rect->pivot = {1.0f, 1.0f};
    rect->SetAnchoredPosition({-10.0f, -10.0f});
    EXPECT_EQ(rect->ScreenRect(), (UiRect{970.0f, 1860.0f, 100.0f, 50.0f}));
    Screen::SetSize(1280, 720);
    EXPECT_EQ(rect->ScreenRect(), (UiRect{1170.0f, 660.0f, 100.0f, 50.0f}));
    EXPECT_EQ(rect->anchoredPosition(), (Vec2{-10.0f, -10.0f}));
}

// Each step changes one condition at the same point and asks again, so the order of the steps
// matters: later answers depend on what was hidden or disabled before. SelectableAt gives the
// control that would take the press, or null when the topmost hit is something else.
TEST_F(UiModel, HitTestFindsTheTopmostShownTarget) {
    GameObject& low = MakeCanvas("Low", 0);
    GameObject& high = MakeCanvas("High", 5);
    int backClicks = 0;
    int frontClicks = 0;
    Button& back = MakeButton("Back", low, {0.0f, 0.0f}, "Back", &backClicks);
    const Vec2 centre{540.0f, 960.0f};
    EXPECT_EQ(UiQuery::SelectableAt(centre), &back);

    // A later sibling draws on top.
    Button& front = MakeButton("Front", low, {0.0f, 0.0f}, "Front", &frontClicks);
    EXPECT_EQ(UiQuery::SelectableAt(centre), &front);

    // A plain image on a higher canvas blocks both.
    GameObject& overlay = MakeElement("Overlay", high, {0.0f, 0.0f}, {1080.0f, 1920.0f});
    auto& overlayImage = overlay.AddComponent<Image>();
    overlayImage.color.a = 0.0f;  // invisible, still blocking
    EXPECT_EQ(UiQuery::SelectableAt(centre), nullptr);
    EXPECT_EQ(UiQuery::RaycastTop(centre), &overlayImage);

    // A pass-through group lets hits fall to what is below.
    auto& group = overlay.AddComponent<CanvasGroup>();
    // The image stays active and on the higher canvas, so the group's flag alone decides whether
    // it stops the hit.
    group.blocksRaycasts = false;
    EXPECT_EQ(UiQuery::SelectableAt(centre), &front);
    group.blocksRaycasts = true;
    overlay.SetActive(false);
    EXPECT_EQ(UiQuery::SelectableAt(centre), &front);

    // An unusable top button is not pressed, and does not hand the press to the one below.
    front.interactable = false;
    EXPECT_EQ(UiQuery::SelectableAt(centre), nullptr);
    // Hiding the front button removes it from the hit test altogether, unlike making it not
    // interactable, so the back button is reached again.
    front.gameObject().SetActive(false);
    EXPECT_EQ(UiQuery::SelectableAt(centre), &back);
    // This point lies near the bottom left corner, outside both buttons, and the overlay is still
    // inactive.
    EXPECT_EQ(UiQuery::SelectableAt({5.0f, 5.0f}), nullptr);
}

// Alpha is the product over the groups from the element upwards, 0.5 x 0.5 = 0.25, and one group
// that is not interactable locks everything under it. A group that ignores its parents cuts the
// chain at itself, which frees the button and leaves its own alpha of 0.5.
TEST_F(UiModel, CanvasGroupsMultiplyAndLock) {
    GameObject& canvas = MakeCanvas();
    GameObject& panel = MakeElement("Panel", canvas, {0.0f, 0.0f}, {500.0f, 500.0f});
    auto& outer = panel.AddComponent<CanvasGroup>();
    outer.alpha = 0.5f;
    Button& button = MakeButton("Button", panel, {0.0f, 0.0f}, "Go", nullptr);
    auto& inner = button.gameObject().AddComponent<CanvasGroup>();
    inner.alpha = 0.5f;
    EXPECT_FLOAT_EQ(CanvasGroup::EffectOn(button).alpha, 0.25f);
    EXPECT_TRUE(button.IsUsable());
    outer.interactable = false;
    EXPECT_FALSE(button.IsUsable());
    inner.ignoreParentGroups = true;
    EXPECT_TRUE(button.IsUsable());
    EXPECT_FLOAT_EQ(CanvasGroup::EffectOn(button).alpha, 0.5f);
}

// SetText reads tags and drops them from the visible text, whereas SetPlainText must keep them as
// ordinary characters. The single run without a colour shows that the tag had no effect on drawing
// either.
TEST_F(UiModel, PlainTextIsNeverMarkup) {
    GameObject& canvas = MakeCanvas();
    auto& label = MakeElement("Name", canvas, {0.0f, 0.0f}, {300.0f, 60.0f}).AddComponent<Text>();
    label.SetText("<b>Level</b> 3");
    EXPECT_EQ(label.VisibleText(), "Level 3");
    label.SetPlainText("<color=red>evil</color>");
    EXPECT_EQ(label.VisibleText(), "<color=red>evil</color>");
    ASSERT_EQ(label.Runs().size(), 1u);
    EXPECT_FALSE(label.Runs()[0].color);
}

// The limit counts characters, not bytes: the accented letter takes two bytes in UTF-8, so the
// four characters kept are five bytes long. A cut by bytes would lose the b.
TEST_F(UiModel, InputFieldCutsToItsLimitInCharactersAndShowsPlainText) {
    GameObject& canvas = MakeCanvas();
    GameObject& go = MakeElement("Input", canvas, {0.0f, 0.0f}, {400.0f, 80.0f});
    auto& field = go.AddComponent<InputField>();
    auto& label = MakeElement("Text", go, {0.0f, 0.0f}, {400.0f, 80.0f}).AddComponent<Text>();
    field.textComponent = &label;
    field.characterLimit = 4;
    std::vector<std::string> changes;
    std::vector<std::string> ends;
    // Both events must carry the text after the cut, and one Type call raises each of them once.
    field.onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
    field.onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });
    EXPECT_TRUE(field.Type("h\xC3\xA9<b>llo"));  // "hé<b>llo": 4 characters are "hé<b"
    EXPECT_EQ(field.text(), "h\xC3\xA9<b");
    EXPECT_EQ(label.VisibleText(), "h\xC3\xA9<b");
    EXPECT_EQ(changes, (std::vector<std::string>{"h\xC3\xA9<b"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"h\xC3\xA9<b"}));
    field.interactable = false;
    EXPECT_FALSE(field.Type("x"));
    EXPECT_EQ(field.text(), "h\xC3\xA9<b");
}

// Toggles with the same group number exclude each other. Pressing B switches A off, and A's
// listeners hear of that as well, hence true followed by false.
TEST_F(UiModel, ToggleGroupKeepsOneOn) {
    GameObject& canvas = MakeCanvas();
    auto& a = MakeElement("A", canvas, {-200.0f, 0.0f}, {100.0f, 100.0f}).AddComponent<Toggle>();
    auto& b = MakeElement("B", canvas, {200.0f, 0.0f}, {100.0f, 100.0f}).AddComponent<Toggle>();
    a.group = b.group = 1;
    std::vector<bool> aValues;
    a.onValueChanged.AddListener([&](bool on) { aValues.push_back(on); });
    a.Press();
    b.Press();
    EXPECT_FALSE(a.isOn());
    EXPECT_TRUE(b.isOn());
    EXPECT_EQ(aValues, (std::vector<bool>{true, false}));
}

// Position 1 is the top end and 0 the bottom end. The content is 1400 high in a view of 400, so
// 1000 is hidden, and a drag of 500 from the top moves the position by 500 / 1000 to 0.5.
TEST_F(UiModel, ScrollRectPositionMovesTheContentWithinItsBounds) {
    GameObject& canvas = MakeCanvas();
    GameObject& view = MakeElement("View", canvas, {0.0f, 0.0f}, {400.0f, 400.0f});
    auto& scroll = view.AddComponent<ScrollRect>();
    GameObject& content = MakeElement("Content", view, {0.0f, 0.0f}, {400.0f, 1400.0f});
    scroll.content = content.GetComponent<RectTransform>();
    auto& bar = MakeElement("Bar", canvas, {300.0f, 0.0f}, {20.0f, 400.0f}).AddComponent<Scrollbar>();
    scroll.verticalScrollbar = &bar;
    scroll.SetVerticalNormalizedPosition(0.0f);  // bottom end in view
    const UiRect v = view.GetComponent<RectTransform>()->CanvasRect();
    EXPECT_FLOAT_EQ(content.GetComponent<RectTransform>()->CanvasRect().y, v.y);
    scroll.SetVerticalNormalizedPosition(1.0f);
    EXPECT_FLOAT_EQ(content.GetComponent<RectTransform>()->CanvasRect().Top(), v.Top());
    EXPECT_FLOAT_EQ(bar.value(), 1.0f);
    scroll.SetVerticalNormalizedPosition(7.0f);  // clamped
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1.0f);
    scroll.ScrollBy({0.0f, 500.0f});  // drag up half the hidden part: towards the bottom end
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.5f, 1e-5f);
    // The player dragging the bar moves the list on the next late step.
    bar.SetValue(0.25f);
    FrameLoop::RunFrame();
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.25f, 1e-5f);
}

}  // namespace
}  // namespace sa::test
