// Games driven as players drive them, each behind its own simulated link to the real server: when
// the server restarts (and so loses its rooms), every game says the match was lost and HOME leads
// back to the menu, never a frozen arena.
#include <gtest/gtest.h>

#include <chrono>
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

// Steps the game in real time until the predicate holds; whether it did.
template <class F>
bool WaitFor(GameProcess& game, F&& done, const int steps = 400) {
    for (int i = 0; i < steps; ++i) {
        if (done()) return true;
        game.Frames(3);
        std::this_thread::sleep_for(25ms);
    }
    return done();
}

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
    std::vector<std::unique_ptr<GameProcess>> games;
    for (int n = 0; n < 2; ++n) games.push_back(StartMatch(arena, link, folder, n));
    for (auto& game : games)
        ASSERT_TRUE(WaitFor(*game, [&] { return game->Ok({{"cmd", "net.status"}})["in_room"].get<bool>(); }));
    // Both in one match: each holds the other's snake.
    for (auto& game : games)
        ASSERT_TRUE(WaitFor(*game, [&] { return game->Ok({{"cmd", "net.status"}})["players"].size() == 2u; }))
            << game->Ok({{"cmd", "net.status"}}).dump();

    ASSERT_TRUE(arena.RestartServer(2000ms)) << arena.ServerLog();
    for (auto& game : games) {
        ASSERT_TRUE(WaitFor(*game, [&] { return ShowsTheLoss(*game); })) << game->Ok({{"cmd", "net.status"}}).dump();
        EXPECT_EQ(game->Ok({{"cmd", "scene"}})["name"], "GameScene222") << "the match stays behind the message";
        ASSERT_TRUE(WaitFor(*game, [&] {
            return game->Send({{"cmd", "click"}, {"path", "**/ConnectionNotice/Panel/HomeButton"}}).value("ok", false);
        }, 40));
        EXPECT_TRUE(WaitFor(*game, [&] { return game->Ok({{"cmd", "scene"}})["name"] == "MainMenu"; }));
    }
}

}  // namespace
}  // namespace sa::test
