// A player's hands on lists, through the driver's press / release / drag / scroll commands.
#include <gtest/gtest.h>

#include "UiFixture.h"

namespace sa::test {
namespace {

// The driver counts points from the screen's top-left, as screenshots do; the lists below are
// placed from the bottom-left, so a point's y is turned over on the 1920-pixel screen.
constexpr int kTop = 1920;

// A 1080x1920 screen whose canvas units are pixels; a list view of 300x200 with its bottom-left at
// (100, 100) and `count` entries of 100 units along its axis, each with a button.
class ListHands : public UiFixture {
protected:
    // Builds the canvas, view, content and entries, then runs one frame so the list has settled
    // before a test touches it. Entry i starts 100 * i units along the axis, from the left or from
    // the top. When clicks is given it needs at least count slots and must outlive the list,
    // because the listeners write through the pointer.
    ScrollRect& MakeList(const bool horizontal, const int count, int* clicks = nullptr) {
        GameObject& canvas = MakeCanvas();
        GameObject& view = Corner("View", canvas, {100.0f, 100.0f}, {300.0f, 200.0f});
        auto& list = view.AddComponent<ScrollRect>();
        list.horizontal = horizontal;
        list.vertical = !horizontal;
        const Vec2 size = horizontal ? Vec2{100.0f * static_cast<float>(count), 200.0f} : Vec2{300.0f, 100.0f * static_cast<float>(count)};
        // A tall content hangs from the view's top edge, so its bottom lies below the view: ten
        // entries give size.y 1000 and y = 200 - 1000 = -800. Entry 0 then sits at y 900..1000 of
        // the content, which is the top 100 units of the view.
        GameObject& content = Corner("Content", view, {0.0f, horizontal ? 0.0f : 200.0f - size.y}, size);
        list.content = content.GetComponent<RectTransform>();
        for (int i = 0; i < count; ++i) {
            const Vec2 at = horizontal ? Vec2{100.0f * static_cast<float>(i), 0.0f} : Vec2{0.0f, size.y - 100.0f * static_cast<float>(i + 1)};
            GameObject& entry = Corner("Entry" + std::to_string(i), content, at, horizontal ? Vec2{100.0f, 200.0f} : Vec2{300.0f, 100.0f});
            entry.AddComponent<Image>();
            auto& button = entry.AddComponent<Button>();
            // Both the pointer and the index are captured by value; a captured reference to i
            // would dangle once the loop ends.
            if (clicks) button.onClick.AddListener([clicks, i] { clicks[i] += 1; });
        }
        Drive({{"cmd", "frames"}, {"n", 1}});
        return list;
    }
    // An element with its bottom-left corner at `at` inside `parent`'s bottom-left.
    GameObject& Corner(const std::string& name, GameObject& parent, const Vec2 at, const Vec2 size) {
        GameObject& go = GameObject::Create(name, parent.transform());
        auto& rect = go.AddComponent<RectTransform>();
        // With both anchors on one point the parent's size adds nothing, so sizeDelta below is the
        // element's own size. The pivot at the same corner makes the anchored position a plain
        // corner-to-corner offset.
        rect.anchorMin = rect.anchorMax = {0.0f, 0.0f};
        rect.pivot = {0.0f, 0.0f};
        rect.sizeDelta = size;
        rect.SetAnchoredPosition(at);
        return go;
    }
    // For requests that must succeed. A refusal fails the test with the request and the reply
    // printed, but the test carries on; where a refusal is the expected outcome, call Drive
    // directly.
    nlohmann::json Ok(const nlohmann::json& request) {
        const nlohmann::json reply = Drive(request);
        EXPECT_TRUE(reply["ok"].get<bool>()) << request.dump() << " -> " << reply.dump();
        return reply;
    }
};

TEST_F(ListHands, ADragMovesTheListWithTheHandAndClicksNothing) {
    int clicks[10] = {};
    ScrollRect& list = MakeList(true, 10, clicks);  // 700 units hidden
    // The press at x 250 is 150 units into the view, on Entry1 (screen x 200..300). With release
    // set to false the hand stays down, so dragging() can still be true below.
    const auto reply = Ok({{"cmd", "drag"}, {"from", {250, kTop - 200}}, {"by", {-210, 0}}, {"frames", 10}, {"release", false}});
    EXPECT_EQ(reply["list"], "Canvas/View");
    EXPECT_EQ(reply["pressed"], "Canvas/View/Content/Entry1");
    EXPECT_TRUE(reply["dragged"]);
    // The content follows the hand one to one: 210 of the 700 hidden units is 0.3.
    EXPECT_NEAR(list.horizontalNormalizedPosition(), 210.0f / 700.0f, 1e-3f);
    EXPECT_TRUE(list.dragging());
    // The hand rests, then lets go: nothing is thrown and nothing is clicked.
    Ok({{"cmd", "frames"}, {"n", 30}});
    const auto up = Ok({{"cmd", "release"}});
    EXPECT_TRUE(up["clicked"].is_null());
    // Half a second more after the release, since a leftover throw would show only once frames
    // run.
    Ok({{"cmd", "frames"}, {"n", 30}});
    EXPECT_NEAR(list.horizontalNormalizedPosition(), 210.0f / 700.0f, 1e-3f);
    for (const int c : clicks) EXPECT_EQ(c, 0);
}

TEST_F(ListHands, AFlingGlidesOnSlowsDownAndStopsAtTheEnd) {
    ScrollRect& list = MakeList(true, 10);
    // With no release field the drag lets go as soon as its last frame is done, so the hand is
    // still moving and the list keeps a velocity.
    Ok({{"cmd", "drag"}, {"from", {350, kTop - 200}}, {"by", {-150, 0}}, {"frames", 5}});
    const float atRelease = list.horizontalNormalizedPosition();
    // Velocity is that of the content: it moves left, so x is negative while the normalised
    // position rises.
    EXPECT_LT(list.velocity().x, 0.0f) << "let go while moving";
    Ok({{"cmd", "frames"}, {"n", 5}});
    const float early = list.horizontalNormalizedPosition() - atRelease;
    EXPECT_GT(early, 0.0f) << "the list glides on";
    const float speedEarly = std::fabs(list.velocity().x);
    Ok({{"cmd", "frames"}, {"n", 5}});
    EXPECT_LT(std::fabs(list.velocity().x), speedEarly) << "and slows down";
    // A harder fling runs into the right end and stops there.
    Ok({{"cmd", "drag"}, {"from", {390, kTop - 200}}, {"by", {-280, 0}}, {"frames", 2}});
    // Five seconds is 300 fixed steps, ample for the glide to end. The drag pulled 280 units in
    // two frames, from x 390 to x 110, both inside the view; the exact 1 and 0 below need the list
    // to clamp at its end and drop its speed there.
    Ok({{"cmd", "seconds"}, {"s", 5}});
    EXPECT_FLOAT_EQ(list.horizontalNormalizedPosition(), 1.0f);
    EXPECT_EQ(list.velocity().x, 0.0f);
    EXPECT_FALSE(list.dragging());
}

TEST_F(ListHands, ATapClicksAndASmallWobbleStillDoes) {
    int clicks[10] = {};
    MakeList(true, 10, clicks);
    // x 150 falls on Entry0 (100..200). Press and release are separate commands here, so the click
    // is reported by the release.
    Ok({{"cmd", "press"}, {"x", 150}, {"y", kTop - 200}});
    Ok({{"cmd", "frames"}, {"n", 2}});
    EXPECT_EQ(Ok({{"cmd", "release"}})["clicked"], "Canvas/View/Content/Entry0");
    // The move is 5 pixels long (4 across, 3 down) and starts on Entry1. This command lets go by
    // itself, which is why the release at the end has nothing to let go of.
    Ok({{"cmd", "drag"}, {"from", {250, kTop - 200}}, {"by", {4, 3}}, {"frames", 3}});
    EXPECT_EQ(clicks[0], 1);
    EXPECT_EQ(clicks[1], 1) << "a move under the drag threshold is still a tap";
    EXPECT_FALSE(Drive({{"cmd", "release"}})["ok"].get<bool>()) << "nothing is held any more";
}

struct WheelCase {
    // Used unchanged as the test's name suffix, so it must be unique and hold only letters, digits
    // and underscores.
    const char* what;
    bool horizontal;
    // Wheel turn, positive for up. One unit moves the list by scrollSensitivity canvas units.
    float dy;
    // Across, 0 is the left end and 1 the right; down, 1 is the top and 0 the bottom.
    Vec2 start;  // normalised position before the turn
    Vec2 after;  // and after it
};

// WithParamInterface adds just the parameter, since ListHands already derives from testing::Test
// and TestWithParam would bring in a second copy of it.
class WheelTurns : public ListHands, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTurns, MoveTheListUnderThePointer) {
    const WheelCase& c = GetParam();
    ScrollRect& list = MakeList(c.horizontal, 10);  // 700 units hidden across, 800 down
    // With this setting a turn of 1 changes the normalised position by 0.1: 70 of 700 across, 80
    // of 800 down. A dy of -2 on the tall list therefore takes 0.5 to 0.3.
    list.scrollSensitivity = c.horizontal ? 70.0f : 80.0f;  // a tenth of what is hidden
    list.SetNormalizedPosition(c.start);
    const auto reply = Ok({{"cmd", "scroll"}, {"x", 200}, {"y", kTop - 150}, {"dy", c.dy}});
    EXPECT_EQ(reply["list"], "Canvas/View");
    EXPECT_NEAR(list.normalizedPosition().x, c.after.x, 1e-3f);
    EXPECT_NEAR(list.normalizedPosition().y, c.after.y, 1e-3f);
}

// In the last case a turn of 30 asks for 2100 units to the left, far more than the 350 available
// from the middle, so the position must stop at 0.
INSTANTIATE_TEST_SUITE_P(Cases, WheelTurns,
                         ::testing::Values(WheelCase{"UpShowsWhatIsAbove", false, 1.0f, {0.0f, 0.5f}, {0.0f, 0.6f}},
                                           WheelCase{"DownShowsWhatIsBelow", false, -2.0f, {0.0f, 0.5f}, {0.0f, 0.3f}},
                                           WheelCase{"DownGoesRightOnASideList", true, -1.0f, {0.5f, 0.0f}, {0.6f, 0.0f}},
                                           WheelCase{"KeptInsideTheEnds", true, 30.0f, {0.5f, 0.0f}, {0.0f, 0.0f}}),
                         [](const ::testing::TestParamInfo<WheelCase>& p) { return p.param.what; });

TEST_F(ListHands, TheWheelOutsideEveryListIsRefused) {
    MakeList(false, 10);
    // The point is (900, 900) from the bottom-left, well outside the view's 100..400 by 100..300.
    EXPECT_FALSE(Drive({{"cmd", "scroll"}, {"x", 900}, {"y", kTop - 900}, {"dy", 1}})["ok"].get<bool>());
}

TEST_F(ListHands, SteppingMovesWholeEntriesAndLandsOnOne) {
    ScrollRect& list = MakeList(true, 10);
    list.SetHorizontalNormalizedPosition(30.0f / 700.0f);  // a little past the first entry
    // Starting 30 units in, one step goes to the start of Entry1 at 100 and not to 130: steps
    // count from entry edges, so an uneven start is evened out.
    list.StepEntries(1);
    EXPECT_NEAR(list.horizontalNormalizedPosition(), 100.0f / 700.0f, 1e-4f);
    list.StepEntries(2);
    EXPECT_NEAR(list.horizontalNormalizedPosition(), 300.0f / 700.0f, 1e-4f);
    // Five back from Entry3 would be before the first entry, so the step stops at the left end.
    list.StepEntries(-5);
    EXPECT_FLOAT_EQ(list.horizontalNormalizedPosition(), 0.0f);
}

TEST_F(ListHands, EntriesScrolledOutOfTheViewCatchNoPress) {
    int clicks[10] = {};
    MakeList(true, 10, clicks);
    // Entry 5 lies beyond the view's right edge (x 600..700 on the screen).
    EXPECT_EQ(UiQuery::RaycastTop({650.0f, 200.0f}), nullptr);
    // Clicking by path does not bring the entry into view; the driver refuses and says why.
    const auto refused = Drive({{"cmd", "click"}, {"path", "Canvas/View/Content/Entry5"}});
    EXPECT_FALSE(refused["ok"].get<bool>());
    EXPECT_NE(refused["error"].get<std::string>().find("out of its list's view"), std::string::npos) << refused.dump();
    // Scrolled into view it is pressed like any other.
    Ok({{"cmd", "drag"}, {"from", {350, kTop - 200}}, {"by", {-240, 0}}, {"frames", 12}, {"release", false}});
    // Resting before the release lets the drag's speed die away, so the list is not thrown. After
    // 240 units Entry5 starts at x 360, short of the view's right edge at 400, and that visible
    // strip is enough for the click.
    Ok({{"cmd", "frames"}, {"n", 30}});
    Ok({{"cmd", "release"}});
    Ok({{"cmd", "click"}, {"path", "Canvas/View/Content/Entry5"}});
    EXPECT_EQ(clicks[5], 1);
}

TEST_F(ListHands, TheBarsHandleShowsWhereTheListIs) {
    ScrollRect& list = MakeList(true, 10);
    GameObject& track = Corner("Bar", *GameObject::Find("Canvas"), {100.0f, 80.0f}, {300.0f, 10.0f});
    auto& bar = track.AddComponent<Scrollbar>();
    bar.direction = Scrollbar::Direction::LeftToRight;
    // The list shows 300 of 1000 units, a share of 0.3, yet the handle is expected to be 0.25 *
    // 300 = 75 wide: linking the bar leaves its size as set here.
    bar.size = 0.25f;
    // Created with no size or offset; the bar lays it out along the track.
    GameObject& handle = Corner("Handle", track, {0.0f, 0.0f}, {0.0f, 0.0f});
    bar.handleRect = handle.GetComponent<RectTransform>();
    list.horizontalScrollbar = &bar;
    Ok({{"cmd", "frames"}, {"n", 1}});
    // Reads the rectangle afresh on every call, because the handle moves between the checks.
    const auto handleRect = [&] { return handle.GetComponent<RectTransform>()->ScreenRect(); };
    EXPECT_FLOAT_EQ(handleRect().x, 100.0f);
    EXPECT_FLOAT_EQ(handleRect().width, 75.0f);
    Ok({{"cmd", "scroll"}, {"x", 200}, {"y", kTop - 150}, {"dy", -100}});  // to the right end
    Ok({{"cmd", "frames"}, {"n", 1}});
    EXPECT_FLOAT_EQ(handleRect().Right(), 400.0f);
    // A hand on the track takes the handle: its middle follows the pointer, and the list follows the bar.
    track.AddComponent<Image>();
    // The handle is 75 wide on a 300-wide track, so its middle can travel 225 units, from x 137.5
    // to 362.5. The drag ends at x 250, which is 112.5 along that path, hence a value of 0.5. It
    // starts at x 390, on the handle as it rests at the right end.
    Ok({{"cmd", "drag"}, {"from", {390, kTop - 85}}, {"to", {100 + 37.5 + 112.5, kTop - 85}}, {"frames", 5}});
    Ok({{"cmd", "frames"}, {"n", 1}});
    EXPECT_NEAR(bar.value(), 0.5f, 1e-3f);
    EXPECT_NEAR(list.horizontalNormalizedPosition(), 0.5f, 1e-3f);
    EXPECT_NEAR(handleRect().Center().x, 250.0f, 1e-3f);
}

TEST_F(ListHands, AViewGrownPastItsContentShowsTheContentFromItsTop) {
    ScrollRect& list = MakeList(false, 3);  // 300 units of entries in a 200-unit view
    // Starts at the bottom end, the position from which a content shorter than its view could end
    // up resting on the view's lower edge.
    list.SetVerticalNormalizedPosition(0.0f);
    auto* view = list.GetComponent<RectTransform>();
    // The pivot is the bottom-left corner, so the view grows upwards, from a top at y 300 to one
    // at y 600, while the content stays 300 tall.
    view->sizeDelta.y = 500.0f;  // a taller screen, say
    Ok({{"cmd", "frames"}, {"n", 1}});
    EXPECT_FLOAT_EQ(list.content->ScreenRect().Top(), view->ScreenRect().Top());
    view->sizeDelta.y = 200.0f;
    list.SetVerticalNormalizedPosition(0.5f);
    Ok({{"cmd", "frames"}, {"n", 1}});
    EXPECT_NEAR(list.verticalNormalizedPosition(), 0.5f, 1e-4f) << "a list longer than its view stays where it was";
}

TEST_F(ListHands, AListLayoutStacksEntriesNewestLowestAndFitsThem) {
    GameObject& canvas = MakeCanvas();
    GameObject& view = Corner("Log", canvas, {100.0f, 100.0f}, {300.0f, 200.0f});
    auto& list = view.AddComponent<ScrollRect>();
    list.horizontal = false;
    GameObject& content = GameObject::Create("Content", view.transform());
    auto& contentRect = content.AddComponent<RectTransform>();
    // Anchored across the parent's top edge with a top pivot: the width follows the view, and
    // added height extends downwards.
    contentRect.anchorMin = {0.0f, 1.0f};
    contentRect.anchorMax = {1.0f, 1.0f};
    contentRect.pivot = {0.5f, 1.0f};
    contentRect.sizeDelta = {0.0f, 0.0f};
    auto& layout = content.AddComponent<ListLayout>();
    layout.spacing = 10.0f;
    layout.paddingTop = layout.paddingBottom = 5.0f;
    list.content = &contentRect;
    // The lines start with no width and all in one place, so the sizes and positions checked below
    // come from the layout.
    for (int i = 0; i < 6; ++i) Corner("Line" + std::to_string(i), content, {0.0f, 0.0f}, {0.0f, 40.0f});
    // Added and placed in one go: the position set right away holds.
    list.SetVerticalNormalizedPosition(0.0f);
    // That is 300 units: two paddings of 5, six lines of 40 and five gaps of 10. No frame has run
    // yet, so the layout must already have been applied.
    EXPECT_FLOAT_EQ(contentRect.size().y, 5.0f + 6 * 40.0f + 5 * 10.0f + 5.0f);
    const UiRect viewRect = view.GetComponent<RectTransform>()->ScreenRect();
    UiRect previous{};
    for (int i = 0; i < 6; ++i) {
        const UiRect r = content.transform().GetChild(i)->gameObject().GetComponent<RectTransform>()->ScreenRect();
        EXPECT_FLOAT_EQ(r.width, 300.0f - 2.0f * layout.paddingSides);
        if (i > 0) {
            EXPECT_FALSE(r.Overlaps(previous)) << i;
            // y grows upwards, so a lower line's top is below the bottom edge of the previous one,
            // here by the spacing of 10.
            EXPECT_LT(r.Top(), previous.y) << "each line sits under the one before it";
        }
        previous = r;
    }
    // After the loop previous holds the last line's rectangle.
    EXPECT_GE(previous.y, viewRect.y) << "the newest line is in view at the bottom end";
    EXPECT_LE(previous.Top(), viewRect.Top());
    // The wheel brings the older lines back down into view.
    Ok({{"cmd", "scroll"}, {"x", 200}, {"y", kTop - 200}, {"dy", 10}});
    EXPECT_FLOAT_EQ(list.verticalNormalizedPosition(), 1.0f);
    // At the top end the first line begins paddingTop, 5 units, below the view's top edge; the
    // extra 1e-3 allows for rounding.
    EXPECT_GE(content.transform().GetChild(0)->gameObject().GetComponent<RectTransform>()->ScreenRect().Top(), viewRect.Top() - 5.0f - 1e-3f);
}

}  // namespace
}  // namespace sa::test
