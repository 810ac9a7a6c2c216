/*
 * Plays the tween shortcuts on real scene objects and checks the frame on which each effect lands.
 * The tests build objects through the fixture, start tweens on their components, advance whole
 * frames with FrameLoop and then read the components back. The frames run at 60 per second, so a
 * duration times 60 gives the expected frame count. Time scale and the main tween manager are
 * shared by the whole process, so a test that changes them must leave them as it found them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui/UiFixture.h"

namespace sa::test {
namespace {

using TweenShortcuts = UiFixture;

// The game-over panel's opening: backdrop fade, panel slide, title punch, three rows of bar + counter
// (the later two delayed), then a wait before the home button. Every piece lands on its frame.
TEST_F(TweenShortcuts, PanelOpeningKeepsItsTimeline) {
    GameObject& canvas = MakeCanvas();
    GameObject& backdrop = MakeElement("Backdrop", canvas, {0.0f, 0.0f}, {1080.0f, 1920.0f});
    auto& background = backdrop.AddComponent<Image>();
    background.color = {0, 0, 0, 0};
    GameObject& panelGo = MakeElement("Panel", canvas, {0.0f, 0.0f}, {0.0f, 0.0f});
    auto& panel = *panelGo.GetComponent<RectTransform>();
    panel.SetAnchors({0, 0}, {1, 1});
    // The panel starts one full screen height below its place, so the move to y = 0 brings it up
    // from outside the screen.
    panel.SetAnchoredPosition({0.0f, -static_cast<float>(Screen::height())});
    GameObject& title = MakeElement("Title", panelGo, {0.0f, 600.0f}, {400.0f, 100.0f});

    struct Row {
        Image* bar;
        Text* label;
        int counter = 0;
        int target;
    };
    std::vector<Row> rows;
    // The rows are filled completely before a tween starts, because the counter tweens below keep
    // references into the vector and a later push_back could move its elements.
    for (const int target : {5, 120, 300}) {
        GameObject& r = MakeElement("Row" + std::to_string(rows.size()), panelGo, {0.0f, 0.0f}, {600.0f, 60.0f});
        auto& bar = r.AddComponent<Image>();
        bar.type = Image::Type::Filled;
        bar.SetFillAmount(0.0f);
        rows.push_back({&bar, &r.AddComponent<Text>(), 0, target});
        rows.back().label->SetText("0");
    }

    std::vector<std::pair<std::string, std::int64_t>> events;
    const auto now = [] { return Time::frameCount(); };
    // The tweens are made between frames, so the next frame's time already counts for them and the
    // landing is at 45, with no extra starting frame.
    const auto start = now();
    tween::Fade(background, 80.0f / 255.0f, 0.25f).SetEase(Ease::OutSine);
    tween::AnchorPosY(panel, 0.0f, 0.75f).SetEase(Ease::OutBack).OnComplete([&] {
        events.emplace_back("landed", now() - start);
        tween::PunchScale(title.transform(), Vec3{0.1f}, 0.35f, 10, 1.0f);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Row& row = rows[i];
            // The delays are 0, 0.15 and 0.3 s, so the last row ends 0.3 + 1.0 = 1.3 s after the
            // landing.
            const float delay = 0.15f * static_cast<float>(i);
            tween::FillAmount(*row.bar, 1.0f, 1.0f).SetEase(Ease::OutCubic).SetDelay(delay);
            auto& counter = tween::To([&row] { return row.counter; },
                                      [&row](int v) {
                                          row.counter = v;
                                          row.label->SetText(std::to_string(v));
                                      },
                                      row.target, 1.0f)
                                .SetEase(Ease::OutCubic)
                                .SetDelay(delay);
            // The last row has the longest delay, so its counter's completion marks the end of the
            // whole group.
            if (i + 1 == rows.size()) {
                // This runs long after the loop has ended, so it may use the test's own locals but
                // not i or delay.
                counter.OnComplete([&] {
                    events.emplace_back("exp done", now() - start);
                    tween::DelayedCall(0.75f, [&] { events.emplace_back("home", now() - start); });
                });
            }
        }
    });

    FrameLoop::RunFrames(15);  // 0.25 s: the backdrop has faded in, the panel is still rising
    EXPECT_NEAR(background.color.a, 80.0f / 255.0f, 1e-6f);
    EXPECT_LT(panel.anchoredPosition().y, 0.0f);
    FrameLoop::RunFrames(15);  // 0.5 s: out-back has carried it past its place
    EXPECT_GT(panel.anchoredPosition().y, 0.0f);
    // With the 30 frames before, this makes 230, well past the 168 that the chain needs.
    FrameLoop::RunFrames(200);

    // 0.75 s = 45 frames; the experience row ends 1.3 s later (78), the home button 0.75 s after (45).
    const std::vector<std::pair<std::string, std::int64_t>> expected{
        {"landed", 45}, {"exp done", 45 + 78}, {"home", 45 + 78 + 45}};
    // Comparing the whole list checks the order, the frames and that no completion fired twice.
    EXPECT_EQ(events, expected);
    EXPECT_EQ(panel.anchoredPosition(), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(title.transform().localScale(), Vec3{1.0f});  // the punch settles where it began
    for (const Row& row : rows) {
        EXPECT_EQ(row.bar->fillAmount(), 1.0f);
        EXPECT_EQ(row.label->text(), std::to_string(row.target));
    }
}

TEST_F(TweenShortcuts, PunchSwingsOutAndBackPastTheStart) {
    GameObject& go = GameObject::Create("Title");
    float biggest = 1.0f;
    float smallest = 1.0f;
    tween::PunchScale(go.transform(), Vec3{0.1f}, 0.35f, 10, 1.0f).OnUpdate([&] {
        biggest = std::max(biggest, go.transform().localScale().x);
        smallest = std::min(smallest, go.transform().localScale().x);
    });
    // The punch lasts 0.35 s, which is 21 frames, so 30 leave it time to settle.
    FrameLoop::RunFrames(30);
    EXPECT_GT(biggest, 1.05f);
    // The swing stays within the punch added to the starting scale: 1 + 0.1.
    EXPECT_LE(biggest, 1.1f);
    EXPECT_LT(smallest, 0.97f);  // elasticity 1: it swings back past where it was
    EXPECT_EQ(go.transform().localScale(), Vec3{1.0f});
}

TEST_F(TweenShortcuts, SpeedBasedLocalMoveTakesDistanceOverSpeed) {
    GameObject& waypoint = GameObject::Create("WayPoint");
    waypoint.transform().SetPosition({50.0f, 0.0f, 0.0f});
    GameObject& stick = GameObject::Create("Stick");
    stick.transform().SetParent(&waypoint.transform(), true);  // world position kept: local (-50, 0, 0)
    std::int64_t arrived = -1;
    const auto start = Time::frameCount();
    // SetSpeedBased turns the last number from a duration into a speed. The ease shapes the motion
    // but leaves the arrival time alone.
    tween::LocalMove(stick.transform(), Vec3{0.0f}, 100.0f).SetSpeedBased().SetEase(Ease::OutCubic).OnComplete([&] {
        arrived = Time::frameCount() - start;
    });
    FrameLoop::RunFrames(60);
    EXPECT_EQ(arrived, 30);  // 50 units at 100 per second
    EXPECT_EQ(stick.transform().localPosition(), Vec3{0.0f});
}

TEST_F(TweenShortcuts, TweenEndsSilentlyWithItsObject) {
    GameObject& canvas = MakeCanvas();
    GameObject& go = MakeElement("Bar", canvas, {0.0f, 0.0f}, {100.0f, 10.0f});
    auto& image = go.AddComponent<Image>();
    image.SetFillAmount(0.0f);
    int updates = 0;
    bool completed = false;
    tween::FillAmount(image, 1.0f, 1.0f).OnUpdate([&] { ++updates; }).OnComplete([&] { completed = true; });
    // A second tween on the same object's transform, so the final count of 0 covers links to a
    // transform as well as to an image.
    tween::Move(go.transform(), Vec3{10.0f}, 1.0f);
    FrameLoop::RunFrames(10);
    Destroy(&go);
    FrameLoop::RunFrames(2);  // the destroy lands by the end of the next frame at the latest
    const int afterDestroy = updates;
    // The fill would have completed after 60 frames, so 120 are enough to show up a tween that
    // outlived its object.
    FrameLoop::RunFrames(120);
    EXPECT_EQ(updates, afterDestroy);
    EXPECT_FALSE(completed);
    EXPECT_EQ(TweenManager::Main().ActiveCount(), 0u);
}

TEST_F(TweenShortcuts, TimeScaleSlowsGameTimeTweensOnly) {
    GameObject& go = GameObject::Create("Thing");
    tween::Move(go.transform(), Vec3{1.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::Linear);
    GameObject& other = GameObject::Create("Other");
    tween::Move(other.transform(), Vec3{1.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::Linear).SetUnscaledTime();
    // Set after both tweens exist, so the scale has to take effect on running tweens. In 30 frames
    // the scaled one plays 0.25 s and the unscaled one 0.5 s.
    Time::SetTimeScale(0.5f);
    FrameLoop::RunFrames(30);
    EXPECT_NEAR(go.transform().position().x, 0.25f, 1e-3f);
    EXPECT_NEAR(other.transform().position().x, 0.5f, 1e-3f);
    // The scale is global, so it goes back to 1 for the tests that follow.
    Time::SetTimeScale(1.0f);
}

}  // namespace
}  // namespace sa::test
