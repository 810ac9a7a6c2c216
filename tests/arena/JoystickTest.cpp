// The on-screen joystick: keys, a drag on the left half, steering toward a held pointer, the
// driver's command, and the dead zone.
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "MatchFixture.h"
#include "platform/engine_driver.h"
#include "platform/joystick.h"

namespace sa::test {
namespace {

// Drives a Joystick through the Input statics and reads its axes back. Each test sets keys or the
// pointer, runs a frame so that the stick takes them in, then compares Axes() or the knob's
// position. The pointer positions rely on the 1080 x 1920 screen from the base set-up: x 200 lies
// on the left half, where a drag counts from its starting point, and x 1080 on the right, where
// the stick steers toward the pointer.
class JoystickTest : public MatchOverWireTest {
protected:
    void SetUp() override {
        MatchOverWireTest::SetUp();
        GameObject& go = GameObject::Create("Joystick");
        go.SetTag("Joystick");
        stick = &go.AddComponent<Joystick>();
    }
    void TearDown() override {
        // Input is shared by the whole process, so a key or button still held here would reach the
        // next test.
        Input::ReleaseAll();
        MatchOverWireTest::TearDown();
    }
    Vec2 Axes() const { return {stick->Horizontal(), stick->Vertical()}; }
    Joystick* stick = nullptr;
};

TEST_F(JoystickTest, KeysFeedTheAxes) {
    Input::SetKey(KeyCode::UpArrow, true);
    FrameLoop::RunFrame();
    EXPECT_EQ(Axes(), (Vec2{0.0f, 1.0f}));
    // Up is still held, so the raw pair would be (1, 1) with length 1.41; it has to come back
    // scaled to 1.
    Input::SetKey(KeyCode::RightArrow, true);
    FrameLoop::RunFrame();
    EXPECT_NEAR(glm::length(Axes()), 1.0f, 1e-5f) << "a diagonal is no longer than full deflection";
    Input::ReleaseAll();
    FrameLoop::RunFrame();
    EXPECT_EQ(Axes(), (Vec2{0.0f}));
}

TEST_F(JoystickTest, ADragOnTheLeftHalfMovesTheStickFromWhereItBegan) {
    Input::SetMousePosition({200.0f, 300.0f});
    // The press only marks the origin, so the axes stay at zero until the pointer moves. The
    // radius is 120 pixels: 60 to the right give 0.5, 600 up are five times full deflection, and 5
    // are about 0.04.
    Input::SetMouseButton(0, true);
    FrameLoop::RunFrame();
    EXPECT_EQ(Axes(), (Vec2{0.0f}));
    Input::SetMousePosition({260.0f, 300.0f});  // half the radius to the right
    FrameLoop::RunFrame();
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-5f);
    Input::SetMousePosition({200.0f, 900.0f});  // far up: clamped to full deflection
    FrameLoop::RunFrame();
    EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-5f);
    Input::SetMousePosition({205.0f, 300.0f});  // inside the dead zone
    FrameLoop::RunFrame();
    EXPECT_EQ(Axes(), (Vec2{0.0f}));
}

// This needs no movement after the press: from the centre (540, 960) the pointer lies straight to
// the right, so the direction is (1, 0) at once.
TEST_F(JoystickTest, HoldingThePointerOnTheRightSteersTowardIt) {
    Input::SetMousePosition({1080.0f, 960.0f});  // right of the centre of a 1080 x 1920 screen
    Input::SetMouseButton(0, true);
    FrameLoop::RunFrame();
    EXPECT_NEAR(stick->Horizontal(), 1.0f, 1e-5f);
    EXPECT_NEAR(stick->Vertical(), 0.0f, 1e-5f);
}

TEST_F(JoystickTest, TheKnobFollowsTheAxesAndComesHomeOnRelease) {
    GameObject& knobObject = GameObject::Create("Knob", stick->transform());
    auto& knob = knobObject.AddComponent<RectTransform>();
    stick->knob = Ref<RectTransform>(knob);
    stick->knobTravel = 64.0f;
    struct Case {
        const char* what;
        std::function<void()> hands;
        Vec2 knobAt;
    };
    const std::vector<Case> cases = {
        {"right arrow", [] { Input::SetKey(KeyCode::RightArrow, true); }, {64.0f, 0.0f}},
        {"a drag half the radius down", [] {
             Input::SetMousePosition({200.0f, 300.0f});
             Input::SetMouseButton(0, true);
             // This frame takes the origin at y 300; the 60 pixels down that follow are then -0.5,
             // and -0.5 x the travel of 64 is -32.
             FrameLoop::RunFrame();
             Input::SetMousePosition({200.0f, 240.0f});
         }, {0.0f, -32.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.hands();
        FrameLoop::RunFrame();
        EXPECT_NEAR(knob.anchoredPosition().x, c.knobAt.x, 1e-3f);
        EXPECT_NEAR(knob.anchoredPosition().y, c.knobAt.y, 1e-3f);
        Input::ReleaseAll();
        FrameLoop::RunFrame();
        EXPECT_EQ(knob.anchoredPosition(), (Vec2{0.0f})) << "back at the centre once let go";
    }
}

TEST_F(JoystickTest, TheDriverHoldsTheAxesAndRefusesBadRequests) {
    Joystick::RegisterDriverCommand();  // what the game content registers at start-up
    Driver driver;
    const auto ask = [&](const std::string& line) { return nlohmann::json::parse(driver.Handle(line)); };
    EXPECT_TRUE(ask(R"({"cmd":"joystick","h":0,"v":1})")["ok"].get<bool>());
    FrameLoop::RunFrame();
    EXPECT_EQ(Axes(), (Vec2{0.0f, 1.0f}));
    EXPECT_FALSE(ask(R"({"cmd":"joystick","h":"left","v":1})")["ok"].get<bool>());
    EXPECT_TRUE(ask(R"({"cmd":"joystick","h":0,"v":0})")["ok"].get<bool>());
    FrameLoop::RunFrame();
    EXPECT_EQ(Axes(), (Vec2{0.0f}));
}

}  // namespace
}  // namespace sa::test
