/*
 * Drives the game's menu from splash to panels, one game process per test, and checks what is
 * shown, what is stored and what is paid. Every test but the first gets past the splash through
 * ToMenuAsGuest; many then put the game in a chosen state by writing prefs or the profile record,
 * press buttons and read the result back. Two prefs steer where the menu opens: LastDateSpin
 * decides whether a spin is due, and load_progress_scene marks a return from a match. Frames and
 * Seconds move game time on, so a check placed too early sees the state before the change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "GameProcess.h"
#include "platform/engine_time.h"
#include "progression/LocalTicks.h"

namespace sa::test {
namespace {

// Both the launch argument and TicksAtLaunch use this instant, so spin times written by a test are
// relative to the game's own start.
constexpr const char* kClock = "2026-06-01T12:00:00.000Z";

std::vector<std::string> LaunchArgs() { return {"--clock", kClock}; }

// Ticks of the fixed start clock shifted by `hours` (the game's local clock at launch).
std::string TicksAtLaunch(const double hours) {
    // Negative hours give a time before launch: -1.0 becomes -3,600,000 ms, which is then scaled
    // to ticks. The product is cast to 64-bit integers before scaling, so the tick arithmetic
    // itself is done in whole numbers.
    const auto start = WallClock::ParseIso(kClock);
    const auto ticks = LocalTicks::FromUtcMs(*start) + static_cast<std::int64_t>(hours * 3600.0 * 1000.0) * LocalTicks::kPerMillisecond;
    return std::to_string(ticks);
}

// Launches, waits out the splash and plays as a guest.
void ToMenuAsGuest(GameProcess& game) {
    // The splash lasts 2 seconds and the guest button belongs to the menu after it; a click sent
    // sooner would find no button, and Click would throw.
    game.Seconds(2.2);
    game.Click("PLAY AS GUEST");
    game.Frames(1);
}

// Walks the time line of a first launch: marker reset in the first frame, overlay up for the whole
// splash, then the menu with sign-in panel and wheel both open.
TEST(MenuFlow, FreshLaunchShowsTheOverlayForTheSplashThenSignInWheelAndLevel) {
    GameProcess game(LaunchArgs());
    // A previous run that ended while returning from a match left the marker at 1.
    game.Ok({{"cmd", "pref.set"}, {"key", "load_progress_scene"}, {"value", 1}});
    game.Frames(1);
    EXPECT_EQ(game.Ok(nlohmann::json{{"cmd", "scene"}})["index"], 0);
    EXPECT_TRUE(game.Active("LoadingCanvas/LoadingScreen"));
    EXPECT_EQ(game.Pref("load_progress_scene")["value"], 0);
    EXPECT_FALSE(game.Text("LoadingCanvas/LoadingScreen/Hint").empty());

    // With the frame above this makes about 1.92 seconds, just short of the splash's 2.
    game.Seconds(1.9);
    EXPECT_EQ(game.Ok(nlohmann::json{{"cmd", "scene"}})["index"], 0) << "the splash lasts 2 seconds";
    EXPECT_TRUE(game.Active("LoadingCanvas/LoadingScreen"));

    // Now about 2.12 seconds have passed, so the splash is over; the extra frame lets the menu
    // come up.
    game.Seconds(0.2);
    game.Frames(1);
    EXPECT_EQ(game.Ok(nlohmann::json{{"cmd", "scene"}})["name"], "MainMenu");
    EXPECT_FALSE(game.Active("LoadingCanvas/LoadingScreen"));
    EXPECT_TRUE(game.Active("MenuCanvas/FBPanel"));
    EXPECT_TRUE(game.Active("MenuCanvas/SpinPanel")) << "a first launch has a spin due";
    EXPECT_FALSE(game.Active("MenuCanvas/Home"));
    EXPECT_EQ(game.Text("MenuCanvas/ProfileBlock/Level"), "Level 1");
    for (const char* label : {"PLAY AS GUEST", "LOG IN WITH FACEBOOK", "SPIN"}) EXPECT_TRUE(game.Shows(label)) << label;
    EXPECT_EQ(game.Profile()["login"], 0);
    // The wheel's arrival keeps the marker for the next trip home.
    EXPECT_EQ(game.Pref("load_progress_scene")["exists"], true);
}

// Covers both ends of a match without playing one: START is followed only as far as the overlay
// and the stored name, and the return is staged by setting the marker and loading the menu scene.
TEST(MenuFlow, GuestPlaysStartsAMatchAndComesBackToThePlayPanel) {
    GameProcess game(LaunchArgs());
    ToMenuAsGuest(game);
    EXPECT_EQ(game.Profile()["login"], 1);
    EXPECT_FALSE(game.Active("MenuCanvas/FBPanel"));
    EXPECT_TRUE(game.Shows("FREE SPIN")) << "the markers appear for a guest while a spin is due";
    game.Click("HOME");
    EXPECT_TRUE(game.Active("MenuCanvas/Home"));
    game.Click("PLAY");
    EXPECT_TRUE(game.Active("MenuCanvas/PlayPanel"));
    // Read before START, so that the name handed over in display_name can be compared with the
    // profile's.
    const std::string name = game.Profile()["record"]["displayName"];
    game.Click("START");
    EXPECT_TRUE(game.Active("LoadingCanvas/LoadingScreen"));
    EXPECT_EQ(game.Pref("display_name")["value"], name);

    // Back from a match with no spin due: the play panel, and the marker is consumed.
    game.Ok({{"cmd", "pref.set"}, {"key", "LastDateSpin"}, {"value", TicksAtLaunch(0.0)}});
    // A value of 1 makes the next menu load count as a return from a match; the splash resets it
    // to 0, so it has to be set after launch.
    game.Ok({{"cmd", "pref.set"}, {"key", "load_progress_scene"}, {"value", 1}});
    game.Ok({{"cmd", "load"}, {"scene", "MainMenu"}});
    game.Frames(2);
    EXPECT_FALSE(game.Active("LoadingCanvas/LoadingScreen"));
    EXPECT_TRUE(game.Active("MenuCanvas/PlayPanel"));
    EXPECT_FALSE(game.Active("MenuCanvas/Home"));
    EXPECT_FALSE(game.Active("MenuCanvas/FBPanel"));
    EXPECT_TRUE(game.Shows("FACEBOOK")) << "a guest is offered the Facebook sign-in";
    EXPECT_EQ(game.Pref("load_progress_scene")["exists"], false);
    game.Click("HOME");
    EXPECT_TRUE(game.Active("MenuCanvas/Home"));
}

// LastDateSpin is not set here, so a spin is due and the wheel comes before the play panel. The
// marker has to survive while the wheel is open, because leaving the wheel is what leads on to the
// play panel. The second HOME must reach the home panel, which shows that the detour happens once.
TEST(MenuFlow, BackFromAMatchWithASpinDueOpensTheWheelThenThePlayPanelOnce) {
    GameProcess game(LaunchArgs());
    ToMenuAsGuest(game);
    game.Ok({{"cmd", "pref.set"}, {"key", "load_progress_scene"}, {"value", 1}});
    game.Ok({{"cmd", "load"}, {"scene", "MainMenu"}});
    game.Frames(2);
    EXPECT_TRUE(game.Active("MenuCanvas/SpinPanel"));
    EXPECT_EQ(game.Pref("load_progress_scene")["value"], 1);
    game.Click("HOME");
    EXPECT_TRUE(game.Active("MenuCanvas/PlayPanel"));
    EXPECT_FALSE(game.Active("MenuCanvas/Home"));
    game.Click("HOME");
    EXPECT_TRUE(game.Active("MenuCanvas/Home"));
}

struct DueCase {
    const char* what;
    // Zero or more is written as a past LastDateSpin; a negative value leaves the pref unset, as
    // on a first launch.
    double lastSpinHoursAgo;  // < 0: never spun
    bool due;
};

class WheelDue : public ::testing::TestWithParam<DueCase> {};

TEST_P(WheelDue, ArrivalOpensTheWheelOnlyWhenASpinIsDue) {
    GameProcess game(LaunchArgs());
    if (GetParam().lastSpinHoursAgo >= 0.0) {
        game.Ok({{"cmd", "pref.set"}, {"key", "LastDateSpin"}, {"value", TicksAtLaunch(-GetParam().lastSpinHoursAgo)}});
    }
    ToMenuAsGuest(game);
    // Wheel and home panel exclude each other on arrival, and the free-spin markers follow the
    // wheel.
    EXPECT_EQ(game.Active("MenuCanvas/SpinPanel"), GetParam().due);
    EXPECT_EQ(game.Active("MenuCanvas/Home"), !GetParam().due);
    EXPECT_EQ(game.Shows("FREE SPIN"), GetParam().due);
}

// The cases at 23.9 and 25 hours close in on the one-day limit from either side.
INSTANTIATE_TEST_SUITE_P(Cases, WheelDue,
                         ::testing::Values(DueCase{"never", -1.0, true}, DueCase{"an hour ago", 1.0, false},
                                           DueCase{"23.9 hours ago", 23.9, false}, DueCase{"25 hours ago", 25.0, true}),
                         [](const ::testing::TestParamInfo<DueCase>& p) {
                             // GoogleTest wants unique names made of letters, digits and
                             // underscores, so hours are written in tenths without the point: 1.0
                             // gives "Tenths10", 25.0 gives "Tenths250", and the unset case gives
                             // "Never0".
                             return std::string(p.param.lastSpinHoursAgo < 0 ? "Never" : "Tenths") +
                                    std::to_string(p.param.lastSpinHoursAgo < 0 ? 0 : static_cast<int>(p.param.lastSpinHoursAgo * 10));
                         });

TEST(MenuFlow, ASpinPaysByTheTableAndClosesTheWheelForADay) {
    GameProcess game(LaunchArgs());
    ToMenuAsGuest(game);
    game.Click("SPIN");
    game.Frames(1);
    // Read one frame after the press, while the wheel is still turning: the spin is recorded at
    // its start, not when it pays. The value is text holding a tick count, hence the 64-bit stoll
    // below.
    const std::string started = game.Pref("LastDateSpin")["value"];
    EXPECT_GT(std::stoll(started), std::stoll(TicksAtLaunch(0.0)));
    game.Seconds(16.0);  // at most 44 steps: the longest spin ends well inside this
    // A missing counter reads as 0, which is also a valid result of the wheel.
    const int won = game.Pref("coinsAmount").value("value", 0);
    EXPECT_TRUE(won == 0 || won == 50 || won == 100 || won == 1000) << won;
    EXPECT_EQ(game.Text("MenuCanvas/SpinPanel/WheelCoins/Amount"), std::to_string(won));
    EXPECT_TRUE(game.Shows("SPIN AGAIN"));
    game.Click("SPIN AGAIN");  // no advert is ready: nothing happens
    EXPECT_TRUE(game.Shows("SPIN AGAIN"));
    game.Click("NO THANKS");
    EXPECT_TRUE(game.Active("MenuCanvas/Home"));
    EXPECT_FALSE(game.Shows("FREE SPIN")) << "the spin just made closes the wheel";
    EXPECT_EQ(game.Profile()["record"]["coins"], 0) << "wheel coins are their own counter";
}

// Goes through both refusals and both kinds of payment in one session. The order counts: each
// refusal is checked while the 5000 coins are still whole, and astral comes last because it spends
// all of them.
TEST(MenuFlow, UnlockingWithExactlyTheCoinsThenSelecting) {
    GameProcess game(LaunchArgs());
    ToMenuAsGuest(game);
    auto record = game.Profile()["record"];
    record["coins"] = 5000;
    record["eggs"] = 0;
    game.Ok({{"cmd", "profile.set"}, {"record", record}, {"login", 1}});
    game.Click("HOME");
    game.Click("UNLOCK");
    const std::string list = "MenuCanvas/UnlockPanel/SnakesList/Content/";

    game.ClickPath(list + "caterpillar/GetButton");
    EXPECT_EQ(game.Text("MenuCanvas/MessagePopup/Box/Message"), "You don't have enough coins to unlock this snake yet!");
    game.Click("OK");
    game.ClickPath(list + "jormungundr/GetButton");
    EXPECT_EQ(game.Text("MenuCanvas/MessagePopup/Box/Message"), "You don't have enough golden eggs to unlock this snake yet!");
    game.Click("OK");
    EXPECT_FALSE(game.Active("MenuCanvas/MessagePopup"));
    EXPECT_EQ(game.Profile()["record"]["coins"], 5000) << "a refused unlock charges nothing";

    // Nothing has been charged yet, so the copy taken at the start still holds the right 5000
    // coins, and writing it back changes only the eggs.
    record["eggs"] = 1;
    game.Ok({{"cmd", "profile.set"}, {"record", record}});
    // This unlock takes the egg and no coins; otherwise astral, which needs the full 5000, would
    // be refused next.
    game.ClickPath(list + "jormungundr/GetButton");
    EXPECT_EQ(game.Profile()["record"]["eggs"], 0);
    EXPECT_EQ(game.Text(list + "jormungundr/SelectButton"), "SELECT");

    game.ClickPath(list + "astral/GetButton");
    const auto after = game.Profile()["record"];
    EXPECT_EQ(after["coins"], 0);
    EXPECT_EQ(after["snakesAcquiredDictionary"]["astral"], true);
    // The panel is still open, so balance, price and buttons must have been refreshed in place.
    EXPECT_EQ(game.Text("MenuCanvas/UnlockPanel/Balance/Coins"), "0");
    EXPECT_FALSE(game.Active(list + "astral/GetButton"));
    EXPECT_FALSE(game.Active(list + "astral/Background/cost"));
    EXPECT_EQ(game.Text(list + "astral/SelectButton"), "SELECT");
    // Astral is unlocked but not yet chosen: unlocking leaves the earlier selection alone.
    EXPECT_EQ(game.Text(list + "armourd/SelectButton"), "SELECTED");

    game.ClickPath(list + "astral/SelectButton");
    EXPECT_EQ(game.Text(list + "astral/SelectButton"), "SELECTED");
    EXPECT_EQ(game.Text(list + "armourd/SelectButton"), "SELECT");
    EXPECT_EQ(game.Pref("selected_snake")["value"], "astral");
    // Sent with Send because a refusal is the expected answer; Ok would throw on it.
    EXPECT_EQ(game.Send({{"cmd", "click"}, {"path", list + "astral/SelectButton"}})["ok"], false)
        << "the selected snake's button is not clickable";
}

// Each way point pays 2000 coins. With level 2 reached and none paid so far, the road pays twice,
// giving 4000 coins and a last paid level of 2.
TEST(MenuFlow, TheProgressRoadPaysAReachedLevelAndSavesIt) {
    GameProcess game(LaunchArgs());
    ToMenuAsGuest(game);
    auto record = game.Profile()["record"];
    record["exp"] = 2000;  // level 2: two way points to pay
    record["lastProgressLevel"] = 0;
    game.Ok({{"cmd", "profile.set"}, {"record", record}, {"login", 2}});  // signed in, so payments are stored
    game.Click("HOME");
    game.Click("PROGRESS");
    EXPECT_TRUE(game.Active("MenuCanvas/ProgressPanel"));
    // Long enough for both slides, which run one after the other before the overlay is lifted.
    game.Seconds(6.0);
    const auto paid = game.Profile()["record"];
    EXPECT_EQ(paid["lastProgressLevel"], 2);
    EXPECT_EQ(paid["coins"], 4000);
    // The pref holds the record as JSON text inside the reply, so it needs a parse of its own.
    // Checking it as well as the live profile shows that the payment was stored and not just held
    // in memory.
    const auto stored = nlohmann::json::parse(game.Pref("player_data")["value"].get<std::string>());
    EXPECT_EQ(stored["lastProgressLevel"], 2);
    EXPECT_EQ(stored["coins"], 4000);
    EXPECT_FALSE(game.Active("MenuCanvas/ProgressPanel/BlockOverlay"));
}

// Whether a control of the screen now shown can be pressed.
bool Reachable(GameProcess& game, const std::string& path) {
    // A path absent from the layout counts as not reachable, so a false result does not tell a
    // blocked control from a missing one.
    const auto layout = game.Ok({{"cmd", "ui.layout"}});
    for (const auto& c : layout["controls"]) {
        if (c["path"] == path) return c["reachable"].get<bool>();
    }
    return false;
}

// While the stick slides the road's own controls wait, but HOME still leaves: the slide under way
// pays nothing while the road is away, and the next opening slides again and pays it once.
TEST(MenuFlow, LeavingTheRoadMidSlidePaysTheWayPointOnceOnTheNextOpening) {
    GameProcess game({"--size", "1280x720", "--clock", kClock});  // drawn, so presses are measured
    ToMenuAsGuest(game);
    auto record = game.Profile()["record"];
    record["exp"] = 1000;  // level 1: one way point to pay
    record["lastProgressLevel"] = 0;
    record["coins"] = 0;
    game.Ok({{"cmd", "profile.set"}, {"record", record}, {"login", 2}});
    game.Click("HOME");
    game.Click("PROGRESS");
    // Short enough to stop in the middle of the slide; the assertion on the overlay confirms it
    // before HOME is pressed.
    game.Seconds(0.3);
    ASSERT_TRUE(game.Active("MenuCanvas/ProgressPanel/BlockOverlay")) << "the stick is sliding";
    EXPECT_FALSE(Reachable(game, "MenuCanvas/ProgressPanel/RunButton"));
    EXPECT_TRUE(Reachable(game, "MenuCanvas/ProgressPanel/HomeButton"));

    game.Click("HOME");
    // The same 3 seconds are enough for a full slide and its payment in the loop below, so a slide
    // that went on in the background would show up here.
    game.Seconds(3.0);
    EXPECT_EQ(game.Profile()["record"]["coins"], 0) << "a road left mid-slide pays nothing while away";
    EXPECT_EQ(game.Profile()["record"]["lastProgressLevel"], 0);

    // Both passes expect the same totals: the first opening pays the 2000 coins, and the second
    // must add nothing, where a repeated payment would show 4000.
    for (int opening = 0; opening < 2; ++opening) {
        game.Click("PROGRESS");
        game.Seconds(3.0);
        const auto paid = game.Profile()["record"];
        EXPECT_EQ(paid["coins"], 2000) << "opening " << opening;
        EXPECT_EQ(paid["lastProgressLevel"], 1) << "opening " << opening;
        EXPECT_FALSE(game.Active("MenuCanvas/ProgressPanel/BlockOverlay"));
        EXPECT_TRUE(Reachable(game, "MenuCanvas/ProgressPanel/RunButton")) << "the road is usable again";
        game.Click("HOME");
        game.Frames(1);
    }
}

}  // namespace
}  // namespace sa::test

namespace sa::test {
namespace {

// Two parts of the home panel: the preview, which arrives from a background load, and a card's
// info button, whose panel appears on the following frame.
TEST(MenuFlow, TheHomeShowcaseLoadsItsPreviewAndOpensACardsInfo) {
    GameProcess game(LaunchArgs());
    ToMenuAsGuest(game);
    game.Click("HOME");
    // The bundle is read off the main thread: poll, bounded in wall-clock time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Stays false if the deadline passes, so a load that never finishes fails the expectation
    // below instead of hanging the test.
    bool loaded = false;
    while (!loaded && std::chrono::steady_clock::now() < deadline) {
        game.Frames(5);
        loaded = game.Ok({{"cmd", "find"}, {"path", "**/Preview/SnakeSpriteSheetAnim(Clone)"}})["exists"];
    }
    EXPECT_TRUE(loaded);
    // Only the fixed start of the message is searched for, since what follows "in" is not known
    // beforehand. The log is read right after the loop, while the line should still be among the
    // last 20.
    const auto lines = game.Log(20);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find("armSnake was loaded successfully in ") != std::string::npos; }));

    game.ClickPath("MenuCanvas/Home/Showcase/Content/astral/InfoButton");
    EXPECT_FALSE(game.Active("MenuCanvas/SnakeInfoPanel")) << "the panel opens a frame later";
    game.Frames(1);
    EXPECT_TRUE(game.Active("MenuCanvas/SnakeInfoPanel"));
    EXPECT_EQ(game.Text("MenuCanvas/SnakeInfoPanel/Box/InfoText"), "ASTRAL: unlock it for 5000 coins.");
    EXPECT_EQ(game.Pref("snakeInfoText")["value"], "ASTRAL: unlock it for 5000 coins.");
    game.Click("CLOSE");
    EXPECT_FALSE(game.Active("MenuCanvas/SnakeInfoPanel"));
}

}  // namespace
}  // namespace sa::test
