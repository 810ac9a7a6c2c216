// Games driven as players drive them, each behind its own simulated link to the real server: when
// the server restarts (and so loses its rooms), every game says the match was lost and HOME leads
// back to the menu, never a frozen arena.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../e2e/GameProcess.h"
#include "../storage/TempFolder.h"
#include "NetsimArena.h"
#include "platform/engine_time.h"
#include "progression/LocalTicks.h"

namespace sa::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kClock = "2026-06-01T12:00:00.000Z";

// A game and the heading its player steers: round in a tight circle, so the snake stays alive on
// its own patch however long the test waits.
struct Player {
    std::unique_ptr<GameProcess> game;
    double heading = 0.0;
};

// Steps the game in real time, steering, until the predicate holds or `limit` passes; whether it did.
template <class F>
bool WaitFor(Player& player, F&& done, const std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        player.heading += 0.15;
        player.game->Send({{"cmd", "joystick"}, {"h", std::sin(player.heading)}, {"v", std::cos(player.heading)}});
        player.game->Frames(3);
        std::this_thread::sleep_for(25ms);
    }
    return done();
}

// A server killed outright says nothing: each game finds out when its link times out (at most 15 s
// of silence), then fails to rejoin a room the new server never had.
constexpr auto kLossNoticed = 25s;

bool ShowsTheLoss(GameProcess& game) {
    for (const std::string& text : game.ShownTexts())
        if (text.rfind("The match was lost: ", 0) == 0) return true;
    return false;
}

// A game that reaches the server through its own relay, past the daily wheel and into a match.
std::unique_ptr<GameProcess> StartMatch(NetsimArena& arena, const netsim::LinkProfile& link, const TempFolder& folder,
                                        const int n) {
    const int relay = arena.AddLink(link);
    const auto config = folder.Path() / ("game-" + std::to_string(n) + ".toml");
    std::ofstream(config) << "[rooms]\naddress = \"" << arena.LinkAddress(relay) << "\"\napp_id = \"" << NetsimArena::AppId()
                          << "\"\n";
    auto game = std::make_unique<GameProcess>(std::vector<std::string>{"--config", config.string(), "--clock", kClock});
    const auto now = WallClock::ParseIso(kClock);
    game->Ok({{"cmd", "pref.set"}, {"key", "LastDateSpin"}, {"value", std::to_string(LocalTicks::FromUtcMs(*now))}});
    game->Seconds(2.2);
    game->Click("PLAY AS GUEST");
    game->Frames(1);
    game->Click("PLAY");
    game->Click("START");
    return game;
}

TEST(BrokenLink, AServerRestartTellsEveryGameTheMatchWasLostAndHomeLeadsToTheMenu) {
    NetsimArena arena;
    ASSERT_TRUE(arena.Ready()) << arena.Problem();
    TempFolder folder;
    const netsim::LinkProfile link{.delayMs = 20, .jitterMs = 10};
    std::vector<Player> players;
    for (int n = 0; n < 2; ++n) players.push_back({StartMatch(arena, link, folder, n)});
    const auto status = [](Player& p) { return p.game->Ok({{"cmd", "net.status"}}); };
    for (Player& p : players) ASSERT_TRUE(WaitFor(p, [&] { return status(p)["in_room"].get<bool>(); }));
    // Both in one match.
    for (Player& p : players)
        ASSERT_TRUE(WaitFor(p, [&] { return status(p)["players"].size() == 2u; })) << status(p).dump();

    ASSERT_TRUE(arena.RestartServer(2000ms)) << arena.ServerLog();
    for (Player& p : players) {
        ASSERT_TRUE(WaitFor(p, [&] { return ShowsTheLoss(*p.game); }, kLossNoticed)) << status(p).dump();
        EXPECT_EQ(p.game->Ok({{"cmd", "scene"}})["name"], "GameScene222") << "the match stays behind the message";
        ASSERT_TRUE(WaitFor(p, [&] {
            return p.game->Send({{"cmd", "click"}, {"path", "**/ConnectionNotice/Panel/HomeButton"}}).value("ok", false);
        }, 2s));
        EXPECT_TRUE(WaitFor(p, [&] { return p.game->Ok({{"cmd", "scene"}})["name"] == "MainMenu"; }));
    }
}

}  // namespace
}  // namespace sa::test
