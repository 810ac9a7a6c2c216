// A player whose server goes away mid-match: the match stays on screen with "Reconnecting…"; when the
// server is back without the room (a restart loses rooms), the player is told why and HOME leads back
// to the menu, never a frozen arena.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "../support/LoopbackServer.h"
#include "../storage/TempFolder.h"
#include "GameProcess.h"
#include "platform/engine_time.h"
#include "progression/LocalTicks.h"

namespace sa::test {
namespace {

constexpr const char* kAppId = "connection-notice-test";
constexpr const char* kClock = "2026-06-01T12:00:00.000Z";

// The server on these ports (0: ephemeral), or none when it did not start.
std::unique_ptr<LoopbackServer> StartServer(const std::filesystem::path& folder, const int roomsPort, const int chatPort) {
    LoopbackServerOptions options = LoopbackServerOptions::ForApp(SA_SERVER_PROGRAM, folder, kAppId);
    options.roomsPort = roomsPort;
    options.chatPort = chatPort;
    auto server = std::make_unique<LoopbackServer>(options);
    return server->Started() ? std::move(server) : nullptr;
}

// Steps the game in real time until the predicate holds; whether it did.
template <class F>
bool WaitFor(GameProcess& game, F&& done, int steps = 400) {
    for (int i = 0; i < steps; ++i) {
        if (done()) return true;
        game.Frames(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return done();
}

TEST(ConnectionNotice, AServerRestartShowsReconnectingThenTheLossAndHomeLeadsToTheMenu) {
    TempFolder work;
    auto server = StartServer(work.Path(), 0, 0);
    ASSERT_TRUE(server) << "the server did not start";
    const int ports[2] = {server->roomsPort, server->chatPort};
    const std::filesystem::path gameConfig = work.Path() / "game.toml";
    std::ofstream(gameConfig) << "[rooms]\naddress = \"127.0.0.1:" << ports[0] << "\"\napp_id = \"" << kAppId
                              << "\"\n[chat]\nhost = \"127.0.0.1\"\nport = " << ports[1] << "\napp_id = \"" << kAppId << "\"\n";

    GameProcess game({"--config", gameConfig.string(), "--clock", kClock});
    const auto now = WallClock::ParseIso(kClock);
    game.Ok({{"cmd", "pref.set"}, {"key", "LastDateSpin"}, {"value", std::to_string(LocalTicks::FromUtcMs(*now))}});
    game.Seconds(2.2);
    game.Click("PLAY AS GUEST");
    game.Frames(1);
    game.Click("PLAY");
    game.Click("START");
    ASSERT_TRUE(WaitFor(game, [&] { return game.Ok({{"cmd", "net.status"}})["in_room"].get<bool>(); }));
    EXPECT_FALSE(game.Shows("Reconnecting…"));

    // A clean stop tells the client at once; the match stays on screen while it tries again.
    ASSERT_EQ(server->Stop(SIGTERM, std::chrono::seconds(5)), 0);
    ASSERT_TRUE(WaitFor(game, [&] { return game.Shows("Reconnecting…"); }));
    EXPECT_EQ(game.Ok({{"cmd", "scene"}})["name"], "GameScene222");
    EXPECT_FALSE(game.Shows("HOME")) << "no way out offered while the seat may still come back";

    // Back on the same ports, but a restarted server has no room: the seat cannot come back.
    auto restarted = StartServer(work.Path(), ports[0], ports[1]);
    ASSERT_TRUE(restarted) << "the server did not start again on its ports";
    ASSERT_TRUE(WaitFor(game, [&] {
        for (const std::string& text : game.ShownTexts())
            if (text.rfind("The match was lost: ", 0) == 0) return true;
        return false;
    }));
    ASSERT_TRUE(WaitFor(game, [&] { return game.Send({{"cmd", "click"}, {"path", "**/ConnectionNotice/Panel/HomeButton"}}).value("ok", false); }, 40));
    EXPECT_TRUE(WaitFor(game, [&] { return game.Ok({{"cmd", "scene"}})["name"] == "MainMenu"; }));
}

}  // namespace
}  // namespace sa::test
