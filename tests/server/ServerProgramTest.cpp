// The snake-arena-server program as an operator runs it: ephemeral ports, health and metrics over
// HTTP, the settings file, and a clean exit on SIGTERM within 2 seconds.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>

#include <httplib.h>

#include "net/rooms/RoomsClient.h"
#include "platform/chat.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/SilentChatListener.h"

namespace sa {
namespace {

using namespace std::chrono_literals;

// Drives the client from the test's own thread: each round services it and then asks done(), so
// the condition sees what that call brought in. A false return means 5 s went by without done()
// holding; callers assert on the result.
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
    // Stays open as long as this object lives, so a test keeps the identity in scope while the
    // chat client uses its ticket.
    RoomsClient rooms;
    // Connects and pumps until a chat ticket is there. No failure is reported: after 5 s the
    // constructor returns anyway, and Chat() then hands on an empty ticket.
    RoomsIdentity(const int port, const std::string& appId, const std::string& userId) {
        rooms.Connect({"127.0.0.1:" + std::to_string(port), appId, "1", userId, userId});
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (rooms.ChatTicket().empty() && std::chrono::steady_clock::now() < deadline) {
            rooms.Service();
            rooms.Flush();
            std::this_thread::sleep_for(1ms);
        }
    }
    // The userId has to be the one given to the constructor, since the ticket comes from that
    // connection. After construction nothing services the rooms client any more.
    AuthenticationValues Chat(const std::string& userId) const { return {userId, userId, rooms.ChatTicket()}; }
};

std::filesystem::path Scratch(const std::string& name) { return test::ScratchFolder("server-test") / name; }

// The server as an operator starts it on loopback, health and metrics on; its log is <log>.
test::LoopbackServer Start(const std::string& log, std::vector<std::string> extra = {}) {
    // All servers here share one scratch folder, so tests pass different log names to keep their
    // output apart. The extra arguments go to the program's command line, such as --config with a
    // path.
    return test::LoopbackServer({.program = SA_SERVER_BINARY, .folder = test::ScratchFolder("server-test"), .logName = log, .metrics = true,
                                 .extra = std::move(extra)});
}

// Goes through one whole run in order: ports, health, one chat user, the metrics that user must
// have moved, then disconnect, signal and log. The metrics are read while both the chat user and
// its rooms connection are still up, otherwise the gauges of 1 would not hold.
TEST(ServerProgramTest, ServesHealthAndMetricsAndStopsOnSigterm) {
    test::LoopbackServer server = Start("plain.log");
    ASSERT_TRUE(server.Started());
    const int rooms = server.roomsPort;
    const int chat = server.chatPort;
    const int metrics = server.metricsPort;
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
    test::SilentChatListener listener;
    ChatClient client(listener);
    // A true result only means the attempt began; CanChat() below tells when the user is really
    // in. This server was started without an app id, and "any" is expected to get through.
    ASSERT_TRUE(client.Connect(ChatAppSettings{"127.0.0.1", static_cast<std::uint16_t>(chat), "any", "1"}, ann.Chat("ann")));
    ASSERT_TRUE(ServiceUntil(client, [&] { return client.CanChat(); }));
    const auto text = http.Get("/metrics");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->status, 200);
    // The newline closing each sample is part of the match, so "users 1" cannot be satisfied by
    // "users 12". Ann counts as a connected peer, yet the rooms gauge stays 0 because she joins no
    // room.
    for (const char* line : {"snake_arena_chat_connects_total 1\n", "snake_arena_chat_users 1\n",
                             "# TYPE snake_arena_chat_connects_total counter\n", "snake_arena_rooms_rooms 0\n",
                             "snake_arena_rooms_connected_peers 1\n", "snake_arena_rooms_refused_connects_total 0\n"}) {
        EXPECT_NE(text->body.find(line), std::string::npos) << line;
    }
    client.Disconnect();
    ASSERT_TRUE(ServiceUntil(client, [&] { return client.State() == ChatState::Disconnected; }));

    const auto started = std::chrono::steady_clock::now();
    // An empty result means the process outlived the 2 s; otherwise it holds the exit code.
    const auto code = server.Stop(SIGTERM, 2s);
    ASSERT_TRUE(code) << "still running 2 s after SIGTERM";
    EXPECT_EQ(*code, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    const std::string log = server.Log();
    EXPECT_NE(log.find("[Chat] user \"ann\""), std::string::npos) << log;
    EXPECT_NE(log.find("connected"), std::string::npos);
}

// An open TCP connection to 127.0.0.1:port from the given loopback source, or -1.
int OpenFrom(const char* source, const int port) {
    // On success the caller owns the descriptor and must close it.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // Evaluated left to right: without a socket neither bind() nor connect() is tried, and a
    // failure in either closes the socket before -1 is returned.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

// What the server answers on fd within 3 s, up to the close.
std::string AnswerOn(const int fd) {
    // Collects until the peer closes, a read fails or 3 s pass, and returns whatever came by then.
    // The descriptor is left open for the caller.
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    char buffer[1024];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 50 ms so the deadline is checked regularly even when nothing arrives.
        // A close also wakes poll(), and read() then gives 0.
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

TEST(ServerProgramTest, IdleAndTricklingConnectionsDoNotBlockTheHealthCheck) {
    test::LoopbackServer server = Start("slow-http.log");
    ASSERT_TRUE(server.Started());
    const int metrics = server.metricsPort;
    // Far more connections than a thread pool would have, from another address: silent or trickling.
    std::vector<int> held;
    for (int i = 0; i < 40; ++i) {
        const int fd = OpenFrom("127.0.0.2", metrics);
        if (fd < 0) continue;
        // Even rounds send the first 8 bytes of a request line and never finish it; odd ones say
        // nothing. MSG_NOSIGNAL turns a send to a closed connection into an error instead of a
        // SIGPIPE that would end the test program.
        if (i % 2 == 0) {
            EXPECT_EQ(send(fd, "GET /met", 8, MSG_NOSIGNAL), 8);
        }
        held.push_back(fd);
    }
    // Single connections may fail to open, but with none held the health checks below would prove
    // nothing.
    EXPECT_FALSE(held.empty());
    httplib::Client http("127.0.0.1", metrics);
    http.set_connection_timeout(2);
    http.set_read_timeout(2);
    for (int i = 0; i < 5; ++i) {
        const auto started = std::chrono::steady_clock::now();
        const auto health = http.Get("/healthz");
        ASSERT_TRUE(health) << "health check " << i << " got no answer";
        EXPECT_EQ(health->status, 200);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    }
    // Closed only after the last health check, so all five run against the held connections.
    for (const int fd : held) close(fd);
}

TEST(ServerProgramTest, BadRequestsAreAnsweredAtOnce) {
    test::LoopbackServer server = Start("bad-http.log");
    ASSERT_TRUE(server.Started());
    const int metrics = server.metricsPort;
    // The last request is 10005 bytes with no line end, so its answer has to come from the size
    // alone, not from a finished request.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"not http\r\n\r\n", "HTTP/1.1 400"},
        {"POST /metrics HTTP/1.1\r\n\r\n", "HTTP/1.1 405"},
        {"GET /nothing HTTP/1.1\r\n\r\n", "HTTP/1.1 404"},
        {"GET /" + std::string(10000, 'a'), "HTTP/1.1 431"},
    };
    for (const auto& [request, status] : cases) {
        const int fd = OpenFrom("127.0.0.1", metrics);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
        const auto started = std::chrono::steady_clock::now();
        const std::string answer = AnswerOn(fd);
        // rfind with position 0 matches only at the very start, so the status line must be the
        // first thing received.
        EXPECT_EQ(answer.rfind(status, 0), 0u) << request.substr(0, 40) << " -> " << answer.substr(0, 40);
        // AnswerOn returns early only on a close or read error, so a server that answered but kept
        // the connection open would take 3 s and fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
        close(fd);
    }
}

// Signals that arrive as soon as the ports are printed must not be lost to threads still starting.
TEST(ServerProgramTest, SignalRightAfterStartStillEndsIt) {
    // Each signal gets a fresh server, stopped with nothing between the port check and the signal.
    for (const int signal : {SIGTERM, SIGINT}) {
        test::LoopbackServer server = Start("quick.log");
        ASSERT_TRUE(server.Started());
        const auto code = server.Stop(signal, 2s);
        ASSERT_TRUE(code) << signal;
        EXPECT_EQ(*code, 0);
    }
}

TEST(ServerProgramTest, SettingsFileGivesTheAppIdWhichIsNeverLogged) {
    const auto config = Scratch("server.toml");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the server starts and reads it.
    std::ofstream(config) << "[rooms]\napp_id = \"secret-app-id-77\"\n[chat]\nhistory_per_channel = 5\n";
    test::LoopbackServer server = Start("config.log", {"--config", config.string()});
    ASSERT_TRUE(server.Started());
    const auto chat = static_cast<std::uint16_t>(server.chatPort);
    const RoomsIdentity ann(server.roomsPort, "secret-app-id-77", "ann");

    test::SilentChatListener listener;
    ChatClient wrong(listener);
    // Connecting succeeds even with the wrong app id; the refusal arrives later as a disconnect
    // with its cause.
    ASSERT_TRUE(wrong.Connect(ChatAppSettings{"127.0.0.1", chat, "guess", "1"}, AuthenticationValues{"eve"}));
    ASSERT_TRUE(ServiceUntil(wrong, [&] { return wrong.State() == ChatState::Disconnected; }));
    EXPECT_EQ(wrong.DisconnectedCause(), ChatDisconnectCause::InvalidAuthentication);
    ChatClient right(listener);
    ASSERT_TRUE(right.Connect(ChatAppSettings{"127.0.0.1", chat, "secret-app-id-77", "1"}, ann.Chat("ann")));
    ASSERT_TRUE(ServiceUntil(right, [&] { return right.CanChat(); }));

    // Equal to 0 only if the process ended in time with that code; an empty result fails too.
    ASSERT_EQ(server.Stop(SIGTERM, 2s), 0);
    const std::string log = server.Log();
    // The refusal must be logged with its reason, but neither the configured app id nor the one
    // the client tried may appear.
    EXPECT_NE(log.find("refused: wrong app id"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret-app-id-77"), std::string::npos) << log;
    EXPECT_EQ(log.find("guess"), std::string::npos) << log;
}

TEST(ServerProgramTest, MissingSettingsFileIsAnError) {
    // Nothing creates absent.toml, so the program is expected to end before it has started
    // serving.
    test::LoopbackServer server = Start("absent.log", {"--config", Scratch("absent.toml").string()});
    EXPECT_FALSE(server.Started());
    const auto code = server.Stop(0, 5s);  // signal 0: only wait for it to end by itself
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 2);
}

}  // namespace
}  // namespace sa
