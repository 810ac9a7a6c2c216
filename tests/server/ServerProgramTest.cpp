// The snake-arena-server program as an operator runs it: ephemeral ports, health and metrics over
// HTTP, the settings file, and a clean exit on SIGTERM within 2 seconds.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <functional>

#include <httplib.h>

#include "net/rooms/RoomsClient.h"
#include "platform/chat.h"
#include "tests/server/ServerProcess.h"

namespace sa {
namespace {

using namespace std::chrono_literals;

class NoopListener final : public IChatClientListener {
public:
    void DebugReturn(DebugLevel, const std::string&) override {}
    void OnDisconnected() override {}
    void OnConnected() override {}
    void OnChatStateChange(ChatState) override {}
    void OnGetMessages(const std::string&, const std::vector<std::string>&, const std::vector<std::string>&) override {}
    void OnPrivateMessage(const std::string&, const std::string&, const std::string&) override {}
    void OnSubscribed(const std::vector<std::string>&, const std::vector<bool>&) override {}
    void OnUnsubscribed(const std::vector<std::string>&) override {}
    void OnStatusUpdate(const std::string&, int, bool, const std::string&) override {}
    void OnUserSubscribed(const std::string&, const std::string&) override {}
    void OnUserUnsubscribed(const std::string&, const std::string&) override {}
};

bool ServiceUntil(ChatClient& client, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        client.Service();
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// A player's rooms connection, held while its chat ticket is used: chat user ids are the rooms'.
struct RoomsIdentity {
    RoomsClient rooms;
    RoomsIdentity(const int port, const std::string& appId, const std::string& userId) {
        rooms.Connect({"127.0.0.1:" + std::to_string(port), appId, "1", userId, userId});
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (rooms.ChatTicket().empty() && std::chrono::steady_clock::now() < deadline) {
            rooms.Service();
            rooms.Flush();
            std::this_thread::sleep_for(1ms);
        }
    }
    AuthenticationValues Chat(const std::string& userId) const { return {userId, userId, rooms.ChatTicket()}; }
};

std::filesystem::path Scratch(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() / ("sa-server-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder / name;
}

std::vector<std::string> Args(std::vector<std::string> extra) {
    std::vector<std::string> args{SA_SERVER_BINARY, "--rooms-port", "0", "--chat-port", "0", "--metrics-port", "0",
                                  "--bind", "127.0.0.1"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

TEST(ServerProgramTest, ServesHealthAndMetricsAndStopsOnSigterm) {
    test::ServerProcess server(Args({}), Scratch("plain.log"));
    ASSERT_TRUE(server.Started());
    const auto ports = server.Ports();
    ASSERT_TRUE(ports && ports->is_object());
    const int rooms = (*ports)["rooms_port"];
    const int chat = (*ports)["chat_port"];
    const int metrics = (*ports)["metrics_port"];
    EXPECT_GT(rooms, 0);
    EXPECT_GT(chat, 0);
    EXPECT_NE(rooms, chat);
    ASSERT_GT(metrics, 0);

    httplib::Client http("127.0.0.1", metrics);
    http.set_connection_timeout(2);
    const auto health = http.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "ok\n");

    // A chat user connects (as the user id of its rooms connection); the counter says so.
    const RoomsIdentity ann(rooms, "", "ann");  // no app id set: the rooms service takes the empty one
    NoopListener listener;
    ChatClient client(listener);
    ASSERT_TRUE(client.Connect(ChatAppSettings{"127.0.0.1", static_cast<std::uint16_t>(chat), "any", "1"}, ann.Chat("ann")));
    ASSERT_TRUE(ServiceUntil(client, [&] { return client.CanChat(); }));
    const auto text = http.Get("/metrics");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->status, 200);
    for (const char* line : {"snake_arena_chat_connects_total 1\n", "snake_arena_chat_users 1\n",
                             "# TYPE snake_arena_chat_connects_total counter\n", "snake_arena_rooms_rooms 0\n",
                             "snake_arena_rooms_connected_peers 1\n", "snake_arena_rooms_refused_connects_total 0\n"}) {
        EXPECT_NE(text->body.find(line), std::string::npos) << line;
    }
    client.Disconnect();
    ASSERT_TRUE(ServiceUntil(client, [&] { return client.State() == ChatState::Disconnected; }));

    const auto started = std::chrono::steady_clock::now();
    const auto code = server.Stop(SIGTERM, 2s);
    ASSERT_TRUE(code) << "still running 2 s after SIGTERM";
    EXPECT_EQ(*code, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    const std::string log = server.Log();
    EXPECT_NE(log.find("[Chat] user \"ann\""), std::string::npos) << log;
    EXPECT_NE(log.find("connected"), std::string::npos);
}

// Signals that arrive as soon as the ports are printed must not be lost to threads still starting.
TEST(ServerProgramTest, SignalRightAfterStartStillEndsIt) {
    for (const int signal : {SIGTERM, SIGINT}) {
        test::ServerProcess server(Args({}), Scratch("quick.log"));
        ASSERT_TRUE(server.Ports());
        const auto code = server.Stop(signal, 2s);
        ASSERT_TRUE(code) << signal;
        EXPECT_EQ(*code, 0);
    }
}

TEST(ServerProgramTest, SettingsFileGivesTheAppIdWhichIsNeverLogged) {
    const auto config = Scratch("server.toml");
    std::ofstream(config) << "[rooms]\napp_id = \"secret-app-id-77\"\n[chat]\nhistory_per_channel = 5\n";
    test::ServerProcess server(Args({"--config", config.string()}), Scratch("config.log"));
    const auto ports = server.Ports();
    ASSERT_TRUE(ports);
    const auto chat = static_cast<std::uint16_t>((*ports)["chat_port"].get<int>());
    const RoomsIdentity ann((*ports)["rooms_port"].get<int>(), "secret-app-id-77", "ann");

    NoopListener listener;
    ChatClient wrong(listener);
    ASSERT_TRUE(wrong.Connect(ChatAppSettings{"127.0.0.1", chat, "guess", "1"}, AuthenticationValues{"eve"}));
    ASSERT_TRUE(ServiceUntil(wrong, [&] { return wrong.State() == ChatState::Disconnected; }));
    EXPECT_EQ(wrong.DisconnectedCause(), ChatDisconnectCause::InvalidAuthentication);
    ChatClient right(listener);
    ASSERT_TRUE(right.Connect(ChatAppSettings{"127.0.0.1", chat, "secret-app-id-77", "1"}, ann.Chat("ann")));
    ASSERT_TRUE(ServiceUntil(right, [&] { return right.CanChat(); }));

    ASSERT_EQ(server.Stop(SIGTERM, 2s), 0);
    const std::string log = server.Log();
    EXPECT_NE(log.find("refused: wrong app id"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret-app-id-77"), std::string::npos) << log;
    EXPECT_EQ(log.find("guess"), std::string::npos) << log;
}

TEST(ServerProgramTest, MissingSettingsFileIsAnError) {
    test::ServerProcess server(Args({"--config", Scratch("absent.toml").string()}), Scratch("absent.log"));
    const auto code = server.Stop(0, 5s);  // signal 0: only wait for it to end by itself
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 2);
}

}  // namespace
}  // namespace sa
