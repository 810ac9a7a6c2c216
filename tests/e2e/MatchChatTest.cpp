// Two game processes, each a guest under the driver, meet in one room of a snake-arena-server and
// chat in the room's channel through the match's own chat panel.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../server/ServerProcess.h"
#include "../storage/TempFolder.h"
#include "GameProcess.h"
#include "platform/engine_time.h"
#include "progression/LocalTicks.h"

namespace sa::test {
namespace {

constexpr const char* kAppId = "match-chat-test";
constexpr const char* kClock = "2026-06-01T12:00:00.000Z";

// Steps a game until the predicate holds, letting real time pass for the services; whether it held.
template <class F>
bool WaitFor(GameProcess& game, F&& done, int steps = 200) {
    for (int i = 0; i < steps; ++i) {
        if (done()) return true;
        game.Frames(6);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return done();
}

// From the splash to a shown match as a guest whose name is `name`.
void IntoTheMatch(GameProcess& game, const std::string& name) {
    const auto now = WallClock::ParseIso(kClock);
    game.Ok({{"cmd", "pref.set"}, {"key", "LastDateSpin"}, {"value", std::to_string(LocalTicks::FromUtcMs(*now))}});
    game.Seconds(2.2);
    game.Click("PLAY AS GUEST");
    game.Frames(1);
    game.Click("PLAY");
    game.Click("START");
    // The room entry takes the stored name as its nickname once it is in the room.
    game.Ok({{"cmd", "pref.set"}, {"key", "display_name"}, {"value", name}});
}

// Presses the shown, usable button with this label; false while there is none.
bool TryClick(GameProcess& game, const std::string& label) {
    return game.Send({{"cmd", "click"}, {"text", label}}).value("ok", false);
}

std::string PathOf(GameProcess& game, const std::string& pattern) {
    const auto found = game.Ok({{"cmd", "find"}, {"path", pattern}});
    return found["paths"].empty() ? std::string() : found["paths"][0].get<std::string>();
}

TEST(MatchChat, TwoPlayersInOneRoomChatInItsChannelAndMarkupStaysText) {
    TempFolder work;
    const std::filesystem::path serverConfig = work.Path() / "server.toml";
    std::ofstream(serverConfig) << "[server]\nbind_address = \"127.0.0.1\"\n[rooms]\napp_id = \"" << kAppId << "\"\n";
    ServerProcess server({SA_SERVER_PROGRAM, "--rooms-port", "0", "--chat-port", "0", "--metrics-port", "-1",
                          "--config", serverConfig.string()},
                         work.Path() / "server.log");
    const auto ports = server.Ports();
    ASSERT_TRUE(ports.has_value()) << "the server did not start";
    const std::filesystem::path gameConfig = work.Path() / "game.toml";
    std::ofstream(gameConfig) << "[rooms]\naddress = \"127.0.0.1:" << (*ports)["rooms_port"].get<int>() << "\"\napp_id = \""
                              << kAppId << "\"\n[chat]\nhost = \"127.0.0.1\"\nport = " << (*ports)["chat_port"].get<int>()
                              << "\napp_id = \"" << kAppId << "\"\n";

    GameProcess ann({"--config", gameConfig.string(), "--clock", kClock});
    GameProcess bob({"--config", gameConfig.string(), "--clock", kClock});
    IntoTheMatch(ann, "ann");
    // The live-chat button becomes usable once the room's channel is subscribed; pressing it opens the panel.
    ASSERT_TRUE(WaitFor(ann, [&] { return TryClick(ann, "CHAT"); })) << "ann's chat never came up";
    IntoTheMatch(bob, "bob");
    ASSERT_TRUE(WaitFor(bob, [&] { return TryClick(bob, "CHAT"); })) << "bob's chat never came up";
    const std::string field = PathOf(ann, "**/MessageField");
    ASSERT_FALSE(field.empty());
    const std::string markup = "<b>hi</b> <color=red>bob</color>";
    ann.Ok({{"cmd", "type"}, {"path", field}, {"text", markup}});
    ann.Click("SEND");

    // Bob sees ann's message under her name, the markup as plain characters; ann sees her own too.
    EXPECT_TRUE(WaitFor(bob, [&] { return bob.Shows(markup) && bob.Shows("ann"); })) << ::testing::PrintToString(bob.ShownTexts());
    EXPECT_TRUE(WaitFor(ann, [&] { return ann.Shows(markup); }));
}

}  // namespace
}  // namespace sa::test
