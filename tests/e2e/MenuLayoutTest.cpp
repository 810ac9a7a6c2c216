// Every menu screen at phone, tall-phone, desktop and ultra-wide shapes, checked from the UI model as
// the driver reports it: what a player can see lies on the screen, controls do not overlap each other
// or the advert banner, and no label's text is cut. A picture of each screen is taken as well; set
// SA_LAYOUT_SHOTS to a folder to keep them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "GameProcess.h"
#include "platform/engine_time.h"
#include "progression/LocalTicks.h"

namespace sa::test {
namespace {

using nlohmann::json;

struct Shape {
    int width;
    int height;
};

std::string SizeText(const Shape& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

struct Box {
    float x, y, w, h;
    static Box Of(const json& r) { return {r["x"].get<float>(), r["y"].get<float>(), r["w"].get<float>(), r["h"].get<float>()}; }
    // Touching edges are not an overlap; half a pixel of rounding is forgiven.
    bool Overlaps(const Box& o) const {
        constexpr float e = 0.5f;
        return x + e < o.x + o.w && o.x + e < x + w && y + e < o.y + o.h && o.y + e < y + h;
    }
    bool Inside(const float width, const float height) const {
        constexpr float e = 0.5f;
        return x >= -e && y >= -e && x + w <= width + e && y + h <= height + e;
    }
};

bool Under(const std::string& path, const std::string& root) { return path.rfind(root + "/", 0) == 0 || path == root; }

Box RectOf(GameProcess& game, const std::string& path) { return Box::Of(game.Ok({{"cmd", "find"}, {"path", path}})["rect"]); }

// The popup at `popup` shades every other control of the menu, the top rows and HOME included: none
// shows bright or can be pressed beside it, while its own answers can.
void ExpectShadesTheMenu(GameProcess& game, const std::string& popup, const std::string& where) {
    int shaded = 0;
    const json layout = game.Ok({{"cmd", "ui.layout"}});
    for (const json& c : layout["controls"]) {
        const std::string path = c["path"];
        if (!Under(path, "MenuCanvas")) continue;
        if (Under(path, popup)) {
            EXPECT_TRUE(c["reachable"].get<bool>()) << where << ": the popup's own " << path << " cannot be pressed";
            continue;
        }
        EXPECT_FALSE(c["reachable"].get<bool>()) << where << ": " << path << " can be pressed beside " << popup;
        if (!c["inView"].get<bool>()) continue;  // scrolled out of its list: not on show to be shaded
        ++shaded;
        EXPECT_TRUE(c["underBackdrop"].get<bool>()) << where << ": " << path << " shows bright beside " << popup;
    }
    EXPECT_GT(shaded, 0) << where << ": the menu behind the popup was not on show";
}

class MenuLayout : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        const char* keep = std::getenv("SA_LAYOUT_SHOTS");
        if (keep != nullptr && *keep != '\0') {
            shots = keep;
            std::filesystem::create_directories(shots);
        }
    }

    // Checks the screen now shown, named `screen` in failures, and takes its picture.
    void Check(GameProcess& game, const std::string& screen, const bool hasControls = true) {
        const Shape shape = GetParam();
        const std::string where = screen + " at " + SizeText(shape);
        const json layout = game.Ok({{"cmd", "ui.layout"}});
        ASSERT_EQ(layout["width"], shape.width) << where;
        const auto w = static_cast<float>(shape.width);
        const auto h = static_cast<float>(shape.height);

        std::vector<std::pair<std::string, Box>> laidOut;  // controls in their own layer
        std::vector<std::pair<std::string, Box>> menu;     // every control of the game's own screens
        for (const json& c : layout["controls"]) {
            if (!c["inView"].get<bool>()) continue;  // scrolled out of its list: not on show
            const std::string path = c["path"];
            const Box box = Box::Of(c["rect"]);
            EXPECT_TRUE(box.Inside(w, h)) << where << ": " << path << " runs off the screen";
            if (!Under(path, "SandboxOverlay")) menu.emplace_back(path, box);
            // A control under a popup's shade, or under a panel drawn over its own, belongs to a
            // screen behind the one on show.
            if (c["underBackdrop"].get<bool>()) continue;
            if (!c["reachable"].get<bool>() && !c.value("coveredByControl", false)) continue;
            laidOut.emplace_back(path, box);
        }
        ++checkedScreens;
        if (hasControls) {
            EXPECT_FALSE(laidOut.empty()) << where << ": no control can be pressed";
        }
        for (std::size_t i = 0; i < laidOut.size(); ++i) {
            for (std::size_t j = i + 1; j < laidOut.size(); ++j) {
                EXPECT_FALSE(laidOut[i].second.Overlaps(laidOut[j].second))
                    << where << ": " << laidOut[i].first << " overlaps " << laidOut[j].first;
            }
        }
        for (const json& l : layout["labels"]) {
            if (!l["inView"].get<bool>()) continue;
            const std::string path = l["path"];
            EXPECT_TRUE(Box::Of(l["rect"]).Inside(w, h)) << where << ": label " << path << " runs off the screen";
            EXPECT_TRUE(l["fits"].get<bool>()) << where << ": the text of " << path << " (\"" << l["text"].get<std::string>()
                                               << "\") is cut";
        }
        const json banner = game.Ok({{"cmd", "find"}, {"path", "SandboxOverlay/OrvaneBanner"}});
        if (banner["active"].get<bool>()) {
            ++bannerScreens;
            const Box slot = Box::Of(banner["rect"]);
            EXPECT_TRUE(slot.Inside(w, h)) << where << ": the banner runs off the screen";
            for (const auto& [path, box] : menu) EXPECT_FALSE(box.Overlaps(slot)) << where << ": the banner covers " << path;
        }
        const std::filesystem::path picture = game.dataDir() / (screen + "-" + SizeText(shape) + ".png");
        game.Ok({{"cmd", "screenshot"}, {"file", picture.string()}});
        if (!shots.empty()) std::filesystem::copy_file(picture, shots / picture.filename(), std::filesystem::copy_options::overwrite_existing);
    }

    std::filesystem::path shots;
    int checkedScreens = 0;
    int bannerScreens = 0;
};

TEST_P(MenuLayout, EveryPanelFitsTheScreen) {
    const Shape shape = GetParam();
    GameProcess game({"--size", SizeText(shape), "--clock", "2026-06-01T12:00:00.000Z", "--config", SA_EXAMPLE_CONFIG});
    game.Frames(2);
    Check(game, "loading", false);
    game.Seconds(2.2);
    Check(game, "signin");
    game.Click("PLAY AS GUEST");
    // The test banner of the example settings is ready after a second or so.
    game.Seconds(2.0);
    Check(game, "wheel");
    // Once the wheel stops, the offer of another spin sits over the panel: both its answers in reach.
    game.Click("SPIN");
    game.Seconds(10.0);
    ASSERT_TRUE(game.Shows("NO THANKS")) << "the offer of another spin follows the first";
    Check(game, "offer");
    ExpectShadesTheMenu(game, "MenuCanvas/FreeSpinOffer", "offer at " + SizeText(shape));
    EXPECT_FALSE(RectOf(game, "MenuCanvas/FreeSpinOffer/Stage/FreeSpinPanel").Overlaps(RectOf(game, "MenuCanvas/SpinPanel/WheelCoins")))
        << SizeText(shape) << ": the offer hides the count of the win";
    // Declining goes home.
    game.Click("NO THANKS");
    game.Frames(2);
    Check(game, "home");

    struct Panel {
        const char* button;
        const char* name;
    };
    for (const Panel p : {Panel{"PLAY", "play"}, Panel{"SHOP", "shop"}, Panel{"SNAKES", "snakes"}, Panel{"UNLOCK", "unlock"},
                          Panel{"SETTINGS", "settings"}, Panel{"PROGRESS", "progress"}}) {
        game.Click(p.button);
        game.Frames(2);
        Check(game, p.name);
        if (std::string(p.name) == "unlock") {
            // A guest has no coins: the popup explains.
            game.ClickPath("MenuCanvas/UnlockPanel/SnakesList/Content/astral/GetButton");
            game.Frames(1);
            Check(game, "popup");
            game.Click("OK");
        }
        game.Click("HOME");
        game.Frames(2);
    }

    game.ClickPath("MenuCanvas/Home/Showcase/Content/armourd/InfoButton");
    game.Frames(2);
    Check(game, "info");
    ExpectShadesTheMenu(game, "MenuCanvas/SnakeInfoPanel", "info at " + SizeText(shape));
    game.Click("CLOSE");
    game.Click("INVITE");
    game.Frames(2);
    Check(game, "invite");
    // The view shades the menu: its buttons cannot be pressed beside the box.
    const json shaded = game.Ok({{"cmd", "ui.layout"}});
    for (const json& c : shaded["controls"]) {
        if (Under(c["path"].get<std::string>(), "MenuCanvas")) {
            EXPECT_TRUE(c["underBackdrop"].get<bool>()) << c["path"] << " shows through the invite view";
        }
    }
    game.Click("DONE");
    game.Frames(1);

    // The same screens follow a resize at once: the other shape, then back.
    const auto playRect = [&game] { return game.Ok({{"cmd", "find"}, {"path", "MenuCanvas/Home/PlayButton"}})["rect"]; };
    const json before = playRect();
    game.Ok({{"cmd", "resize"}, {"width", shape.height}, {"height", shape.width}});
    const json turned = playRect();
    EXPECT_TRUE(Box::Of(turned).Inside(static_cast<float>(shape.height), static_cast<float>(shape.width))) << "after turning the screen";
    EXPECT_NE(turned, before) << "the other shape has its own arrangement";
    game.Ok({{"cmd", "resize"}, {"width", shape.width}, {"height", shape.height}});
    EXPECT_EQ(playRect(), before);
    EXPECT_EQ(checkedScreens, 14);
    EXPECT_GE(bannerScreens, 10) << "the banner should have been on show to be checked against";
}

// Steps game time until `done` holds or `limit` seconds of it have passed (the game's local rooms
// service answers within its frames).
template <class F>
bool WaitFor(GameProcess& game, F&& done, const double limit, const double step = 1.0) {
    for (double t = 0.0; t <= limit; t += step) {
        if (done()) return true;
        game.Seconds(step);
    }
    return done();
}

// From the menu into a match as a guest. A spin was just taken (at the game's fixed clock), so the
// menu opens on its home panel; true once the arena is loaded.
bool IntoTheMatch(GameProcess& game) {
    const auto now = WallClock::ParseIso("2026-06-01T12:00:00.000Z");
    if (!now.has_value()) return false;
    game.Ok({{"cmd", "pref.set"}, {"key", "LastDateSpin"}, {"value", std::to_string(LocalTicks::FromUtcMs(*now))}});
    game.Seconds(2.2);
    game.Click("PLAY AS GUEST");
    game.Frames(1);
    game.Click("PLAY");
    game.Click("START");
    return WaitFor(game, [&] { return game.Ok({{"cmd", "scene"}})["index"] == 2 && !game.Active("LoadingCanvas/LoadingScreen"); }, 20.0);
}

// A golden egg opening on the progress road shades the whole menu, HOME and the top rows included, and
// its reward reads clear of the egg and of the runner track; once paid, the road is usable again.
TEST_P(MenuLayout, AnOpeningEggShadesTheMenuAndItsRewardKeepsOffTheTrack) {
    const Shape shape = GetParam();
    GameProcess game({"--size", SizeText(shape), "--clock", "2026-06-01T12:00:00.000Z", "--config", SA_EXAMPLE_CONFIG});
    const auto now = WallClock::ParseIso("2026-06-01T12:00:00.000Z");
    ASSERT_TRUE(now.has_value());
    game.Ok({{"cmd", "pref.set"}, {"key", "LastDateSpin"}, {"value", std::to_string(LocalTicks::FromUtcMs(*now))}});
    game.Seconds(2.2);
    game.Click("PLAY AS GUEST");
    game.Seconds(2.0);  // the test banner is on show to be checked against
    auto record = game.Profile()["record"];
    record["exp"] = 3400;  // one level past way point 2: the stick walks on to the egg on way point 3
    record["lastProgressLevel"] = 2;
    game.Ok({{"cmd", "profile.set"}, {"record", record}, {"login", 1}});
    game.Click("PROGRESS");
    ASSERT_TRUE(WaitFor(game, [&] { return game.Active("MenuCanvas/EggOverlay"); }, 10.0, 0.1)) << "the egg never opened";
    game.Seconds(0.6);  // the reward is written half a second into the opening
    const std::string message = "MenuCanvas/EggOverlay/Stage/Message0";
    ASSERT_TRUE(game.Active(message));
    EXPECT_EQ(game.Text(message), "+6000 coins!");
    Check(game, "egg", false);
    ExpectShadesTheMenu(game, "MenuCanvas/EggOverlay", "egg at " + SizeText(shape));
    const Box reward = RectOf(game, message);
    EXPECT_FALSE(reward.Overlaps(RectOf(game, "MenuCanvas/ProgressPanel/RunnerTrack"))) << SizeText(shape) << ": the reward covers the runner track";
    EXPECT_FALSE(reward.Overlaps(RectOf(game, "MenuCanvas/EggOverlay/Stage/EggAnimation0"))) << SizeText(shape) << ": the reward covers the egg";

    ASSERT_TRUE(WaitFor(game, [&] { return !game.Active("MenuCanvas/EggOverlay"); }, 5.0, 0.1)) << "the egg never closed";
    EXPECT_EQ(game.Profile()["record"]["lastProgressLevel"], 3);
    game.Click("HOME");
    EXPECT_TRUE(game.Active("MenuCanvas/Home"));
}

TEST_P(MenuLayout, TheGameOverPanelFitsTheScreen) {
    const Shape shape = GetParam();
    GameProcess game({"--size", SizeText(shape), "--clock", "2026-06-01T12:00:00.000Z"});
    ASSERT_TRUE(IntoTheMatch(game));
    // Straight east until the wall ends the match.
    game.Ok({{"cmd", "joystick"}, {"h", 1.0}, {"v", 0.0}});
    ASSERT_TRUE(WaitFor(game, [&] { return game.Shows("HOME"); }, 150.0)) << "the game-over panel offers home";
    game.Seconds(1.0);  // the panel has slid in
    Check(game, "gameover");
}

// Runs frames while real time passes (the embedded chat service answers over a socket) until `done`
// holds or about `seconds` have passed.
template <class F>
bool WaitReal(GameProcess& game, F&& done, const double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        game.Frames(6);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

TEST_P(MenuLayout, TheChatWindowKeepsClearOfTheHudAndLongMessagesReadable) {
    const Shape shape = GetParam();
    GameProcess game({"--size", SizeText(shape), "--clock", "2026-06-01T12:00:00.000Z"});
    ASSERT_TRUE(IntoTheMatch(game));
    // The button is usable once the chat client has joined the room's channel.
    ASSERT_TRUE(WaitReal(game, [&] { return game.Send({{"cmd", "click"}, {"text", "CHAT"}}).value("ok", false); }, 20.0));
    const std::string field = "Canvas/VantorChat/ChatUI/ChatWindow/MessageField";
    const std::string shortLine = "gg";
    const std::string longLine =
        "that was close, I nearly ran into the lava wall while chasing the big green one around the snow field, "
        "next time I boost earlier and cut him off";
    for (const std::string& line : {shortLine, longLine}) {
        game.Ok({{"cmd", "type"}, {"path", field}, {"text", line}});
        game.Click("SEND");
    }
    // Our own lines come back from the channel.
    ASSERT_TRUE(WaitReal(game, [&] { return game.Shows(longLine) && game.Shows(shortLine); }, 20.0));
    game.Frames(2);
    Check(game, "chat", true);

    const auto rectOf = [&game](const std::string& path) { return Box::Of(game.Ok({{"cmd", "find"}, {"path", path}})["rect"]); };
    const Box window = rectOf("Canvas/VantorChat/ChatUI/ChatWindow");
    for (const char* hud : {"Canvas/GameplayPanel/ProfilePicture", "Canvas/GameplayPanel/LevelText", "Canvas/GameplayPanel/ExpBarFrame",
                            "Canvas/GameplayPanel/CoinsText", "Canvas/GameplayPanel/EggsText", "Canvas/VantorChat/ChatUI/LiveChatButton",
                            "Canvas/GameplayPanel/Joystick", "Canvas/GameplayPanel/BoostButton"}) {
        EXPECT_FALSE(window.Overlaps(rectOf(hud))) << SizeText(shape) << ": the chat window covers " << hud;
    }
    // A long message wraps at the size of a short one instead of shrinking out of reading.
    float shortPx = 0.0f;
    float longPx = 0.0f;
    const json layout = game.Ok({{"cmd", "ui.layout"}});
    for (const json& l : layout["labels"]) {
        if (l["text"] == shortLine) shortPx = l["px"].get<float>();
        if (l["text"] == longLine) longPx = l["px"].get<float>();
    }
    ASSERT_GT(shortPx, 0.0f) << "the short message is on show";
    EXPECT_GE(longPx, 0.9f * shortPx) << SizeText(shape) << ": the long message is drawn at " << longPx << " px, the short at " << shortPx;
}

// The match's controls are big enough for a fingertip, and the board's scores keep off the rounded
// ends of their rows as the names do.
TEST_P(MenuLayout, TheMatchHudHasFingerSizedControlsAndPaddedScores) {
    const Shape shape = GetParam();
    GameProcess game({"--size", SizeText(shape), "--clock", "2026-06-01T12:00:00.000Z"});
    ASSERT_TRUE(IntoTheMatch(game));
    ASSERT_TRUE(WaitReal(game, [&] { return game.Send({{"cmd", "click"}, {"text", "CHAT"}}).value("ok", false); }, 20.0));
    game.Frames(2);
    constexpr float kFingertip = 40.0f;  // pixels, on the smallest of the screens checked
    const json layout = game.Ok({{"cmd", "ui.layout"}});
    int controls = 0;
    for (const json& c : layout["controls"]) {
        const Box box = Box::Of(c["rect"]);
        EXPECT_GE(std::min(box.w, box.h), kFingertip) << SizeText(shape) << ": " << c["path"] << " is " << box.w << "x" << box.h;
        ++controls;
    }
    EXPECT_GE(controls, 6) << "boost, board toggle, chat button, text field, send and minimise";

    const auto rectOf = [&game](const std::string& path) { return Box::Of(game.Ok({{"cmd", "find"}, {"path", path}})["rect"]); };
    for (int r = 0; r < 10; ++r) {
        const std::string row = "Canvas/GameplayPanel/Ranking/Row" + std::to_string(r);
        const Box pill = rectOf(row);
        const Box name = rectOf(row + "/PlayerName");
        const Box score = rectOf(row + "/PlayerScore");
        const float nameMargin = name.x - pill.x;
        const float scoreMargin = pill.x + pill.w - (score.x + score.w);
        EXPECT_GT(nameMargin, 1.0f) << row;
        EXPECT_GE(scoreMargin, nameMargin - 0.5f) << SizeText(shape) << ": " << row << " puts its score " << scoreMargin
                                                  << " px from its end, its name " << nameMargin << " px";
        EXPECT_FALSE(name.Overlaps(score)) << row;
    }
    // What the player types keeps off the text field's edges.
    const Box field = rectOf("Canvas/VantorChat/ChatUI/ChatWindow/MessageField");
    const Box typed = rectOf("Canvas/VantorChat/ChatUI/ChatWindow/MessageField/Text");
    EXPECT_GE(typed.x - field.x, 4.0f) << SizeText(shape);
    EXPECT_GE(field.x + field.w - (typed.x + typed.w), 4.0f) << SizeText(shape);

    // Minimise is an icon on the controls' slab, not a bare glyph: no text of its own, its icon well
    // inside it, and a press on it puts the window away.
    const std::string minimise = "Canvas/VantorChat/ChatUI/ChatWindow/MinimizeButton";
    for (const json& l : layout["labels"]) {
        EXPECT_FALSE(Under(l["path"].get<std::string>(), minimise)) << "the minimise control reads \"" << l["text"].get<std::string>() << "\"";
    }
    const Box button = rectOf(minimise);
    const Box icon = rectOf(minimise + "/Icon");
    EXPECT_TRUE(icon.x > button.x && icon.y > button.y && icon.x + icon.w < button.x + button.w && icon.y + icon.h < button.y + button.h)
        << SizeText(shape) << ": the icon runs out of its control";
    EXPECT_GE(icon.w, 0.4f * button.w) << SizeText(shape);
    EXPECT_GE(icon.h, 4.0f) << SizeText(shape);
    game.ClickPath(minimise);
    game.Frames(1);
    EXPECT_FALSE(game.Active("Canvas/VantorChat/ChatUI/ChatWindow"));
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuLayout,
                         ::testing::Values(Shape{720, 1280}, Shape{1080, 2340}, Shape{1280, 720}, Shape{2560, 1080}),
                         [](const ::testing::TestParamInfo<Shape>& shape) { return SizeText(shape.param); });

// A control pushed off the screen cannot be pressed, as a player could not reach it.
TEST(MenuLayoutDriver, ClickRefusesAControlOffScreenAndFindGivesRects) {
    GameProcess game({"--size", "720x1280", "--clock", "2026-06-01T12:00:00.000Z"});
    game.Seconds(2.2);
    game.Click("PLAY AS GUEST");
    game.Click("HOME");
    game.Click("UNLOCK");
    game.Frames(1);
    // Three cards show in portrait; the last of the thirty lies far to the right.
    const json last = game.Ok({{"cmd", "find"}, {"path", "MenuCanvas/UnlockPanel/SnakesList/Content/warrior/GetButton"}});
    ASSERT_TRUE(last.contains("rect"));
    EXPECT_GT(last["rect"]["x"].get<float>(), 720.0f);
    const json refused = game.Send({{"cmd", "click"}, {"path", "MenuCanvas/UnlockPanel/SnakesList/Content/warrior/GetButton"}});
    EXPECT_EQ(refused["ok"], false);
    EXPECT_NE(refused["error"].get<std::string>().find("off screen"), std::string::npos) << refused.dump();
    // The same control at a point on the screen is pressed: the popup says why nothing was bought.
    game.ClickPath("MenuCanvas/UnlockPanel/SnakesList/Content/astral/GetButton");
    game.Frames(1);
    EXPECT_TRUE(game.Active("MenuCanvas/MessagePopup"));
    const json home = game.Ok({{"cmd", "find"}, {"path", "MenuCanvas/UnlockPanel/HomeButton"}});
    const Box box = Box::Of(home["rect"]);
    EXPECT_TRUE(box.Inside(720.0f, 1280.0f));
    EXPECT_GT(box.y, 640.0f) << "HOME sits at the bottom, measured from the top";
}

}  // namespace
}  // namespace sa::test
