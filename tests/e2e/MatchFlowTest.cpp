#include <gtest/gtest.h>

#include <string>

#include "GameProcess.h"
#include "platform/engine_time.h"
#include "progression/LocalTicks.h"

namespace sa::test {
namespace {

constexpr const char* kClock = "2026-06-01T12:00:00.000Z";

int SceneIndex(GameProcess& game) { return game.Ok(nlohmann::json{{"cmd", "scene"}})["index"]; }

// Steps game time until the predicate holds or `limit` seconds of it have passed; whether it held.
// The game's local rooms service answers within its frames, so game time alone is waited on.
template <class F>
bool WaitFor(GameProcess& game, F&& done, double limit, double step = 0.5) {
    for (double t = 0.0; t <= limit; t += step) {
        if (done()) return true;
        game.Seconds(step);
    }
    return done();
}

// A guest plays a whole match: the menu's START loads the arena, the local snake is built and
// shown, it dies against the arena's wall, the game-over panel counts its numbers, and HOME leads
// back to the menu's play panel.
TEST(MatchFlow, GuestPlaysAMatchDiesAndReturnsToThePlayPanel) {
    GameProcess game({"--clock", kClock});
    // The wheel was spun just now, so the menu opens on its panels rather than the wheel.
    const auto now = WallClock::ParseIso(kClock);
    ASSERT_TRUE(now.has_value());
    game.Ok({{"cmd", "pref.set"}, {"key", "LastDateSpin"}, {"value", std::to_string(LocalTicks::FromUtcMs(*now))}});
    game.Seconds(2.2);
    game.Click("PLAY AS GUEST");
    game.Frames(1);
    game.Click("PLAY");
    game.Click("START");

    ASSERT_TRUE(WaitFor(game, [&] { return SceneIndex(game) == 2; }, 10.0)) << "the match scene loads";
    ASSERT_TRUE(WaitFor(game, [&] { return !game.Active("LoadingCanvas/LoadingScreen"); }, 10.0))
        << "the overlay comes down once the local snake is ready";
    EXPECT_TRUE(game.Shows("Energy: 100"));
    EXPECT_TRUE(game.Shows("Level 1"));
    const auto snakes = game.Ok({{"cmd", "find"}, {"path", "**/Player_0"}});
    EXPECT_TRUE(snakes["exists"]) << "the local snake is built under its controller";

    // Straight east until the wall ends the match.
    game.Ok({{"cmd", "joystick"}, {"h", 1.0}, {"v", 0.0}});
    ASSERT_TRUE(WaitFor(game, [&] { return game.Shows("HOME"); }, 150.0, 2.0)) << "the game-over panel offers home";
    EXPECT_TRUE(game.Active("Canvas/GameOverPanel"));
    bool warned = false;
    for (const auto& line : game.Log(200)) warned = warned || line.find("################# kills=") != std::string::npos;
    EXPECT_TRUE(warned) << "the lose step logs the match's numbers";
    // A guest's progress stays in memory: nothing reached the store.
    EXPECT_EQ(game.Pref("player_data")["exists"], false);

    game.Click("HOME");
    ASSERT_TRUE(WaitFor(game, [&] { return SceneIndex(game) == 1; }, 10.0)) << "back in the menu";
    game.Frames(2);
    EXPECT_TRUE(game.Active("MenuCanvas/PlayPanel"));
    EXPECT_FALSE(game.Active("MenuCanvas/Home"));
    EXPECT_FALSE(game.Active("LoadingCanvas/LoadingScreen"));
    EXPECT_EQ(game.Pref("load_progress_scene")["exists"], false) << "the menu consumed the return marker";
}

}  // namespace
}  // namespace sa::test
