// The deployment settings as the two programs meet them: a bad file stops either one before anything
// listens, a server without an app id runs open on loopback only, and a game that cannot get into a
// room says so and exits non-zero.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "net/rooms/RoomsClient.h"
#include "platform/chat.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SilentChatListener.h"

namespace sa {
namespace {

using namespace std::chrono_literals;

// All tests here share one folder, so files are told apart by name alone; give each case its own
// name or it will overwrite or read another's log or report.
std::filesystem::path Scratch(const std::string& name) { return test::ScratchFolder("settings-test") / name; }

// The stream is a temporary that closes at the end of its statement, so the text is fully written
// before the path reaches a program that reads it.
std::filesystem::path Write(const std::string& name, const std::string& text) {
    const auto file = Scratch(name);
    std::ofstream(file) << text;
    return file;
}

// The server on ephemeral ports, without --bind: where it listens is the settings' business here.
test::LoopbackServerOptions ServerOptions(const std::filesystem::path& settings, const std::string& log) {
    return {.program = SA_SERVER_BINARY, .folder = test::ScratchFolder("settings-test"), .logName = log, .bindFlag = false,
            .extra = {"--config", settings.string()}};
}

// A headless match of the game with its own data folder; the report goes to <name>.json.
std::vector<std::string> GameArgs(const std::string& name, std::vector<std::string> extra, const int seconds = 2) {
    // The seconds are the length of the match. Tests that expect an early end pass 60, so that a
    // match simply running out cannot look like the failure they wait for.
    std::vector<std::string> args{SA_GAME_BINARY, "--headless", "--seconds", std::to_string(seconds), "--seed", "3",
                                  "--data-dir", Scratch(name + "-data").string(), "--report", Scratch(name + ".json").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

nlohmann::json Report(const std::string& name) {
    std::ifstream in(Scratch(name + ".json"));
    // With exceptions off, a missing or broken report gives a discarded value instead of throwing
    // here. Calling value() on it throws, as that needs an object, so the test fails all the same.
    return nlohmann::json::parse(in, nullptr, false);
}

// A UDP port on 127.0.0.1 that nothing listens on (bound, then given back).
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port field is still zero from the initialiser, so the system chooses a free port;
    // getsockname then reads back which one it was.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    // The port is held in network byte order, so it must be converted before it is printed into an
    // address.
    return ntohs(address.sin_port);
}

enum class Program { Game, Server };

struct BadFile {
    const char* name;
    Program program;
    const char* text;
    const char* named;  // what the one error line must name: "line N: key"
};

const BadFile kBadFiles[] = {
    {"server_unparsable", Program::Server, "[server]\nbind_address = \"127.0.0.1\",\n", "line 2: bind_address"},
    {"server_wrong_kind", Program::Server, "[rooms]\napp_id = 1234\n", "line 2: rooms.app_id"},
    {"server_float_for_integer", Program::Server, "[chat]\nidle_channel_seconds = 30.5\n", "line 2: chat.idle_channel_seconds"},
    {"server_out_of_range", Program::Server, "[rooms]\napp_id = \"a\"\nmax_peers = 99999\n", "line 3: rooms.max_peers"},
    {"server_unknown_key", Program::Server, "[rooms]\napp_id = \"a\"\n[metrics]\nport = 9\n", "line 4: metrics.port"},
    {"server_misspelt_key", Program::Server, "[rooms]\nappid = \"a\"\n", "line 2: rooms.appid"},
    {"server_chat_app_id_alone", Program::Server, "[chat]\napp_id = \"a\"\n", "line 2: chat.app_id: set while rooms.app_id is not"},
    {"server_list_as_string", Program::Server, "[rooms]\naccepted_versions = \"9.9\"\n", "line 2: rooms.accepted_versions"},
    {"game_unparsable", Program::Game, "[rooms]\napp_id = \"a\"\nsend_rate = \n", "line 3: send_rate"},
    {"game_wrong_kind", Program::Game, "[ads.orvane]\ngame_id = 1234567\n", "line 2: ads.orvane.game_id"},
    {"game_string_for_boolean", Program::Game, "[sandbox.apple]\nsupported = \"true\"\n", "line 2: sandbox.apple.supported"},
    {"game_out_of_range", Program::Game, "[rooms]\nsend_rate = 0\n", "line 2: rooms.send_rate"},
    {"game_list_as_string", Program::Game, "[sandbox.facebook]\nfriends = \"Sam, Robin\"\n", "line 2: sandbox.facebook.friends"},
};

class BadSettingsFileTest : public testing::TestWithParam<BadFile> {};

TEST_P(BadSettingsFileTest, StopsTheProgramWithExitTwoBeforeAnythingListens) {
    const BadFile& bad = GetParam();
    const auto file = Write(std::string(bad.name) + ".toml", bad.text);
    const auto log = Scratch(std::string(bad.name) + ".log");
    const bool server = bad.program == Program::Server;
    // Both programs run through the same process wrapper, so one body checks the same promise for
    // each; only the command line differs.
    test::ServerProcess program(server ? test::LoopbackServer::CommandLine(ServerOptions(file, log.filename().string()))
                                       : GameArgs(bad.name, {"--config", file.string()}),
                                log);
    ASSERT_TRUE(program.Started());
    EXPECT_FALSE(program.Ports(10s)) << "printed its ports";
    // Zero stands where other calls pass SIGTERM: the program has to end by itself within the
    // time, and an empty result means that it did not.
    const auto code = program.Stop(0, 10s);
    // This must be an ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(code) << "still running";
    EXPECT_EQ(*code, 2);
    const std::string text = program.Log();
    // The full path comes first, then the place, so the match also proves that the message is
    // about this very file. What follows the key is left open.
    EXPECT_NE(text.find(file.string() + " " + bad.named), std::string::npos) << text;
    EXPECT_EQ(text.find("listening on"), std::string::npos) << text;
    if (!server) {
        // No report means the game gave up before it had a match to report on.
        EXPECT_FALSE(std::filesystem::exists(Scratch(std::string(bad.name) + ".json")));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BadSettingsFileTest, testing::ValuesIn(kBadFiles),
                         [](const auto& param) { return std::string(param.param.name); });

// The same misspelt key that stops the server with exit code 2 only earns a warning from the game.
// A key meant for the server, such as max_peers, gets its own wording, so one file can serve both
// programs.
TEST(SettingsProgramTest, TheGameWarnsAboutKeysItDoesNotReadAndPlays) {
    const auto file = Write("game-unknown.toml", "[rooms]\nappid = \"a\"\nmax_peers = 10\n");
    test::ServerProcess game(GameArgs("game-unknown", {"--config", file.string()}), Scratch("game-unknown.log"));
    const auto code = game.Stop(0, 30s);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0);
    const std::string log = game.Log();
    EXPECT_NE(log.find("line 2: rooms.appid: no such setting (did you mean rooms.app_id?)"), std::string::npos) << log;
    EXPECT_NE(log.find("line 3: rooms.max_peers: not read by the game"), std::string::npos) << log;
    // The fallback is the opposite of what is expected, so a report without the key fails too. The
    // tests for refused games use true for the same reason.
    EXPECT_EQ(Report("game-unknown").value("joined", false), true);
}

// Whether a player gets into chat under this app id: its rooms connection first (under roomsAppId,
// by default the same), for the chat ticket of its user id, then the chat service with that ticket.
bool ChatLetsIn(const int roomsPort, const std::uint16_t port, const std::string& appId, const char* roomsAppId = nullptr) {
    // Rooms and chat must see the same user id because the ticket is issued for it. Port and app
    // id make it differ between calls on one server: port 5055 with "any-app" gives
    // "user-5055any-app".
    const std::string userId = "user-" + std::to_string(roomsPort) + appId;
    RoomsClient rooms;
    rooms.Connect({"127.0.0.1:" + std::to_string(roomsPort), roomsAppId ? roomsAppId : appId, "1", userId, userId});
    const auto welcomed = std::chrono::steady_clock::now() + 5s;
    // The wait ends on a ticket, a disconnect or five seconds. None of these is an error yet:
    // without a ticket the chat connect below goes ahead with an empty one, and the chat service
    // decides.
    while (rooms.ChatTicket().empty() && rooms.State() != RoomsState::Disconnected &&
           std::chrono::steady_clock::now() < welcomed) {
        // This loop drives the connection itself, so both calls belong in each pass: one handles
        // what came in, the other sends what is waiting.
        rooms.Service();
        rooms.Flush();
        std::this_thread::sleep_for(1ms);
    }
    // Declared before the client that is given it, so it is destroyed after that client.
    test::SilentChatListener listener;
    ChatClient client(listener);
    // Chat is given appId even when rooms was joined under another one, which lets a caller pair a
    // good ticket with a wrong app id.
    if (!client.Connect(ChatAppSettings{"127.0.0.1", port, appId, "1"}, AuthenticationValues{userId, userId, rooms.ChatTicket()}))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        client.Service();
        if (client.CanChat()) return true;
        // A disconnect answers at once; without this check each refusal would cost the full five
        // seconds. Running out of time also counts as not let in.
        if (client.State() == ChatState::Disconnected) return false;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

TEST(SettingsProgramTest, WithoutAnAppIdTheServerIsOpenOnLoopbackOnlyAndSaysSoOnce) {
    // Neither an app id nor a bind address is set, so the loopback addresses checked below come
    // from the server's own choice.
    const auto file = Write("open.toml", "[chat]\nmax_users = 50\n");
    test::LoopbackServer server(ServerOptions(file, "open.log"));
    ASSERT_TRUE(server.Started());
    const int rooms = server.roomsPort;
    const auto chat = static_cast<std::uint16_t>(server.chatPort);

    EXPECT_TRUE(ChatLetsIn(rooms, chat, "any-app"));
    EXPECT_TRUE(ChatLetsIn(rooms, chat, ""));
    // The list holds plain literals; the loop variable's type turns each into a string, which the
    // concatenations below rely on.
    for (const std::string appId : {"some-game", "another-game"}) {
        const auto game = Write("open-" + appId + ".toml", "[rooms]\napp_id = \"" + appId + "\"\n");
        test::ServerProcess client(GameArgs("open-" + appId, {"--config", game.string(), "--server",
                                                               "127.0.0.1:" + std::to_string(rooms)}),
                                   Scratch("open-" + appId + ".log"));
        // An empty optional is not equal to 0, so a game that never ended fails here as well as
        // one with another exit code.
        ASSERT_EQ(client.Stop(0, 30s), 0) << client.Log();
        EXPECT_EQ(Report("open-" + appId).value("joined", false), true) << appId;
    }

    // The server is stopped before its log is read, because the line about the end of listening is
    // written only then.
    ASSERT_EQ(server.Stop(SIGTERM, 2s), 0);
    const std::string log = server.Log();
    const std::string warning = "open local mode";
    const auto first = log.find(warning);
    ASSERT_NE(first, std::string::npos) << log;
    // Searching from one past the first hit finds only a second one, so no hit means that the
    // warning came exactly once.
    EXPECT_EQ(log.find(warning, first + 1), std::string::npos) << log;
    EXPECT_NE(log.find("listening on 127.0.0.1:" + std::to_string(rooms)), std::string::npos) << log;
    EXPECT_NE(log.find("listening on 127.0.0.1:" + std::to_string(chat)), std::string::npos) << log;
    EXPECT_NE(log.find("### RoomsServer ### stopped listening on 127.0.0.1:" + std::to_string(rooms)), std::string::npos)
        << "the stop names its shard's port as the start does: " << log;
    // This is the address that stands for all interfaces; it must not turn up anywhere, not even
    // in a later line.
    EXPECT_EQ(log.find("0.0.0.0"), std::string::npos) << log;
}

TEST(SettingsProgramTest, WithAnAppIdBothServicesEnforceIt) {
    // Dotted keys at the top level mean the same as keys under a table header.
    const auto file = Write("closed.toml", "server.bind_address = \"127.0.0.1\"\nrooms.app_id = \"the-real-id\"\n");
    test::LoopbackServer server(ServerOptions(file, "closed.log"));
    ASSERT_TRUE(server.Started());
    const int rooms = server.roomsPort;
    const auto chat = static_cast<std::uint16_t>(server.chatPort);
    EXPECT_FALSE(ChatLetsIn(rooms, chat, "a-guess", "the-real-id"));  // a good ticket, the wrong app id
    EXPECT_TRUE(ChatLetsIn(rooms, chat, "the-real-id"));

    const auto game = Write("closed-game.toml", "[rooms]\napp_id = \"a-guess\"\n");
    const auto started = std::chrono::steady_clock::now();
    // With a match of 60 seconds, an end within 10 can only come from the refusal.
    test::ServerProcess client(GameArgs("closed-game", {"--config", game.string(), "--server", "127.0.0.1:" + std::to_string(rooms)}, 60),
                               Scratch("closed-game.log"));
    const auto code = client.Stop(0, 10s);
    ASSERT_TRUE(code) << "a refused game went on";
    EXPECT_EQ(*code, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    const nlohmann::json report = Report("closed-game");
    EXPECT_EQ(report.value("joined", true), false);
    EXPECT_NE(report.value("error", std::string()).find("wrong app id"), std::string::npos) << report.dump();
    EXPECT_NE(client.Log().find("refused this game: wrong app id"), std::string::npos) << client.Log();
    // A clean exit here shows that turning clients away did not upset the server.
    EXPECT_EQ(server.Stop(SIGTERM, 2s), 0);
}

TEST(SettingsProgramTest, AHeadlessGameAgainstAClosedPortFailsWithinTenSeconds) {
    const std::string address = "127.0.0.1:" + std::to_string(ClosedPort());
    const auto started = std::chrono::steady_clock::now();
    test::ServerProcess game(GameArgs("no-server", {"--server", address}, 60), Scratch("no-server.log"));
    const auto code = game.Stop(0, 10s);
    ASSERT_TRUE(code) << "still running after 10 s";
    // Any failure code will do here, while the refused game above must return exactly 1.
    EXPECT_NE(*code, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    const nlohmann::json report = Report("no-server");
    EXPECT_EQ(report.value("joined", true), false);
    // The whole message is compared, so the address has to appear just as it was given on the
    // command line.
    EXPECT_EQ(report.value("error", std::string()), "no rooms service answers at " + address);
    EXPECT_NE(game.Log().find("no rooms service answers at " + address), std::string::npos) << game.Log();
}

}  // namespace
}  // namespace sa
