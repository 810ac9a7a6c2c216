// Two game processes, each a guest under the driver, meet in one room of a snake-arena-server and
// chat in the room's channel through the match's own chat panel.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "../support/LoopbackServer.h"
#include "../storage/TempFolder.h"
#include "GameProcess.h"
#include "net/rooms/RoomsClient.h"
#include "platform/chat.h"
#include "platform/engine_time.h"
#include "progression/LocalTicks.h"
#include "../support/SilentChatListener.h"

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

// A snake-arena-server on free loopback ports and a game settings file pointing at it.
struct ServerAndSettings {
    TempFolder work;
    std::filesystem::path gameConfig = work.Path() / "game.toml";
    std::unique_ptr<LoopbackServer> server;
    int chatPort = 0;
    int roomsPort = 0;

    ServerAndSettings() {
        server = std::make_unique<LoopbackServer>(LoopbackServerOptions::ForApp(SA_SERVER_PROGRAM, work.Path(), kAppId));
        if (!server->Started()) return;
        chatPort = server->chatPort;
        roomsPort = server->roomsPort;
        std::ofstream(gameConfig) << "[rooms]\naddress = \"" << server->RoomsAddress() << "\"\napp_id = \"" << kAppId
                                  << "\"\n[chat]\nhost = \"127.0.0.1\"\nport = " << chatPort << "\napp_id = \"" << kAppId
                                  << "\"\n";
    }
    bool Started() const { return chatPort > 0; }
    // The chat user ids the server logged as connected, in order.
    std::vector<std::string> ChatUsers() const {
        std::vector<std::string> users;
        const std::string log = server->Log();
        const std::regex connected(R"re(\[Chat\] user "([^"]+)" \([^)]*\) connected)re");
        for (auto it = std::sregex_iterator(log.begin(), log.end(), connected); it != std::sregex_iterator(); ++it)
            users.push_back((*it)[1]);
        return users;
    }
};

// A chat client of the test's own that only sends.
struct Sender final : test::SilentChatListener {
    ChatClient client{*this};
    bool connected = false;
    // Connects as `userId`: with the ticket of a rooms connection of that id when `rooms` is given.
    bool Connect(const ServerAndSettings& services, const std::string& userId, const std::string& name,
                 const RoomsClient* rooms) {
        const ChatAppSettings settings{"127.0.0.1", static_cast<std::uint16_t>(services.chatPort), kAppId, "1"};
        if (!client.Connect(settings, AuthenticationValues{userId, name, rooms ? rooms->ChatTicket() : std::string()}))
            return false;
        for (int i = 0; i < 300 && !connected && client.State() != ChatState::Disconnected; ++i) {
            client.Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return connected;
    }
    void OnConnected() override { connected = true; }
};

TEST(MatchChat, TwoPlayersInOneRoomChatInItsChannelAndMarkupStaysText) {
    ServerAndSettings services;
    ASSERT_TRUE(services.Started()) << "the server did not start";
    const std::filesystem::path& gameConfig = services.gameConfig;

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


TEST(MatchChat, TwoGuestsOfOneNameBothKeepTheirChatAndTheirOwnPrivateMessages) {
    ServerAndSettings services;
    ASSERT_TRUE(services.Started()) << "the server did not start";
    const std::string gameConfig = services.gameConfig.string();
    GameProcess first({"--config", gameConfig, "--clock", kClock});
    GameProcess second({"--config", gameConfig, "--clock", kClock});
    IntoTheMatch(first, "Guest-000");
    ASSERT_TRUE(WaitFor(first, [&] { return TryClick(first, "CHAT"); })) << "the first guest's chat never came up";
    IntoTheMatch(second, "Guest-000");
    ASSERT_TRUE(WaitFor(second, [&] { return TryClick(second, "CHAT"); })) << "the second guest's chat never came up";
    const std::vector<std::string> users = services.ChatUsers();
    ASSERT_EQ(users.size(), 2u) << "each guest is its own chat user";
    EXPECT_NE(users[0], users[1]);
    EXPECT_NE(users[0], "Guest-000") << "the chat identity is the rooms user id, not the name";

    // Both stay in the channel: each one's message reaches the other, shown under the common name.
    first.Ok({{"cmd", "type"}, {"path", PathOf(first, "**/MessageField")}, {"text", "from the first"}});
    first.Click("SEND");
    second.Ok({{"cmd", "type"}, {"path", PathOf(second, "**/MessageField")}, {"text", "from the second"}});
    second.Click("SEND");
    for (GameProcess* game : {&first, &second}) {
        EXPECT_TRUE(WaitFor(*game, [&] { return game->Shows("from the first") && game->Shows("from the second"); }))
            << ::testing::PrintToString(game->ShownTexts());
        EXPECT_TRUE(game->Shows("Guest-000"));
    }

    // Nobody can take a player's chat identity: the first guest's user id without its rooms ticket is refused.
    Sender intruder;
    EXPECT_FALSE(intruder.Connect(services, users[0], "Guest-000", nullptr));
    EXPECT_EQ(intruder.client.DisconnectedCause(), ChatDisconnectCause::InvalidAuthentication);

    // A private message goes to the one user id it names.
    RoomsClient carolsRooms;
    ASSERT_TRUE(carolsRooms.Connect({"127.0.0.1:" + std::to_string(services.roomsPort), kAppId, "1", "carol-test", "Carol"}));
    for (int i = 0; i < 300 && carolsRooms.ChatTicket().empty(); ++i) {
        carolsRooms.Service();
        carolsRooms.Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Sender carol;
    ASSERT_TRUE(carol.Connect(services, "carol-test", "Carol", &carolsRooms));
    ASSERT_TRUE(carol.client.SendPrivateMessage(users[0], "only for the first"));
    ASSERT_TRUE(carol.client.SendPrivateMessage(users[1], "only for the second"));
    EXPECT_TRUE(WaitFor(first, [&] { return first.Shows("only for the first"); }));
    EXPECT_TRUE(WaitFor(second, [&] { return second.Shows("only for the second"); }));
    EXPECT_TRUE(first.Shows("Carol")) << "shown under the sender's name";
    EXPECT_FALSE(first.Shows("only for the second"));
    EXPECT_FALSE(second.Shows("only for the first"));
}

TEST(MatchChat, TheLogKeepsTheNewestLineInViewAndTheWheelBringsOlderOnesBack) {
    ServerAndSettings services;
    ASSERT_TRUE(services.Started()) << "the server did not start";
    GameProcess ann({"--config", services.gameConfig.string(), "--clock", kClock});
    IntoTheMatch(ann, "ann");
    ASSERT_TRUE(WaitFor(ann, [&] { return TryClick(ann, "CHAT"); })) << "ann's chat never came up";
    const std::string field = PathOf(ann, "**/MessageField");
    const std::string log = PathOf(ann, "**/ChatWindow/Messages");
    ASSERT_FALSE(field.empty());
    ASSERT_FALSE(log.empty());
    constexpr int kLines = 16;  // more than the log's view holds
    for (int i = 1; i <= kLines; ++i) {
        ann.Ok({{"cmd", "type"}, {"path", field}, {"text", "line " + std::to_string(i)}});
        ann.Click("SEND");
        ASSERT_TRUE(WaitFor(ann, [&] { return ann.Shows("line " + std::to_string(i)); })) << i;
    }
    // Each line stands apart from the others, the newest at the bottom in view, the first scrolled away.
    const auto shown = ann.ShownTexts();
    EXPECT_TRUE(ann.Shows("line 16"));
    EXPECT_FALSE(ann.Shows("line 1")) << ::testing::PrintToString(shown);
    EXPECT_NEAR(ann.Ok({{"cmd", "list"}, {"path", log}})["position"][1].get<float>(), 0.0f, 1e-3f);
    // The wheel turned up over the log shows the older lines again, and the newest leaves the view.
    ann.Ok({{"cmd", "scroll"}, {"path", log}, {"dy", 40}});
    EXPECT_TRUE(ann.Shows("line 1"));
    EXPECT_FALSE(ann.Shows("line 16"));
    // A drag down the log does the same as a player's finger: back to the newest.
    ann.Ok({{"cmd", "drag"}, {"from", log}, {"by", {0, -2000}}, {"frames", 10}, {"release", false}});
    ann.Frames(10);
    ann.Ok({{"cmd", "release"}});
    EXPECT_TRUE(ann.Shows("line 16"));
}

}  // namespace
}  // namespace sa::test
