// Short load runs on loopback: a handful of clients against a real rooms service and the echo server,
// checking the JSON line the program prints and that every reliable ping reached every roommate.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "EchoServer.h"
#include "LoadOptions.h"
#include "LoadRun.h"
#include "services/rooms/RoomsServer.h"

namespace sa::loadgen {
namespace {

constexpr const char* kAppId = "smoke-app";

LoadOptions SmallRun(uint16_t port) {
    LoadOptions o;
    o.server = "127.0.0.1:" + std::to_string(port);
    o.clients = 8;
    o.roomSize = 4;
    o.seconds = 2;
    o.rate = 20;
    o.appId = kAppId;
    o.threads = 2;
    o.connectTimeoutS = 5;
    return o;
}

nlohmann::ordered_json RunAndParse(const LoadOptions& o) {
    EXPECT_EQ(Validate(o), "");
    const std::string line = ToJsonLine(RunLoad(o));
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
    return nlohmann::ordered_json::parse(line);
}

void ExpectShape(const nlohmann::ordered_json& j) {
    ASSERT_TRUE(j.is_object());
    EXPECT_TRUE(j.at("clients").is_number_integer());
    EXPECT_TRUE(j.at("msgs_per_s").is_number());
    EXPECT_TRUE(j.at("latency_ms_p50").is_number());
    EXPECT_TRUE(j.at("latency_ms_p99").is_number());
    EXPECT_TRUE(j.at("errors").is_number_unsigned());
    // The five headline figures come first, in this order, for readers that scan the line.
    const std::vector<std::string> first{"clients", "msgs_per_s", "latency_ms_p50", "latency_ms_p99", "errors"};
    auto it = j.begin();
    for (const auto& key : first) {
        ASSERT_NE(it, j.end());
        EXPECT_EQ(it.key(), key);
        ++it;
    }
}

// Full rooms of four: every ping reaches exactly the three others, and the stream nearly all of them.
void ExpectCleanFullRooms(const nlohmann::ordered_json& j, int clients) {
    ExpectShape(j);
    EXPECT_EQ(j["clients"], clients);
    EXPECT_EQ(j["ready"], clients);
    EXPECT_EQ(j["errors"], 0u) << j.dump();
    const auto rpcsSent = j["rpcs_sent"].get<uint64_t>();
    const auto statesSent = j["states_sent"].get<uint64_t>();
    EXPECT_EQ(rpcsSent, static_cast<uint64_t>(clients) * 2) << "one ping a second each, over two seconds";
    EXPECT_EQ(j["rpcs_received"].get<uint64_t>(), rpcsSent * 3);
    EXPECT_GE(statesSent, static_cast<uint64_t>(clients) * 30) << "about 20 ticks a second each";
    EXPECT_LE(statesSent, static_cast<uint64_t>(clients) * 40);
    EXPECT_GE(j["states_received"].get<uint64_t>() * 10, statesSent * 3 * 9);
    EXPECT_LE(j["states_received"].get<uint64_t>(), statesSent * 3);
    EXPECT_GT(j["msgs_per_s"].get<double>(), 0.0);
    EXPECT_GT(j["latency_ms_p99"].get<double>(), 0.0);
    EXPECT_GE(j["latency_ms_p99"].get<double>(), j["latency_ms_p50"].get<double>());
}

TEST(LoadgenSmoke, RoomsRunPrintsOneCleanJsonLine) {
    rooms::RoomsServer server;
    rooms::RoomsServerOptions options;
    options.appId = kAppId;
    ASSERT_TRUE(server.Start(options));
    const auto j = RunAndParse(SmallRun(server.Port()));
    ExpectCleanFullRooms(j, 8);
    EXPECT_EQ(j["mode"], "rooms");
    // Every client left, so every room closes (on the service's next housekeeping pass).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (server.Metrics().rooms != 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.Metrics().rooms, 0u);
    EXPECT_EQ(server.Metrics().connectedPeers, 0u);
}

TEST(LoadgenSmoke, EchoRunCarriesTheSameTraffic) {
    EchoServer server;
    ASSERT_TRUE(server.Start({0, 4, 64}));
    LoadOptions o = SmallRun(server.Port());
    o.echo = true;
    const auto j = RunAndParse(o);
    ExpectCleanFullRooms(j, 8);
    EXPECT_EQ(j["mode"], "echo");
}

TEST(LoadgenSmoke, WrongAppIdCountsEveryRefusal) {
    rooms::RoomsServer server;
    rooms::RoomsServerOptions options;
    options.appId = kAppId;
    ASSERT_TRUE(server.Start(options));
    LoadOptions o = SmallRun(server.Port());
    o.appId = "some-other-app";
    o.seconds = 1;
    const auto j = RunAndParse(o);
    ExpectShape(j);
    EXPECT_EQ(j["ready"], 0);
    EXPECT_EQ(j["error_kinds"]["refused"], 8u) << j.dump();
    EXPECT_EQ(j["errors"], 8u);
    EXPECT_EQ(j["msgs_per_s"].get<double>(), 0.0);
}

TEST(LoadgenSmoke, SilentServerCountsTimeouts) {
    // A bound UDP socket that never answers: the connects can only time out.
    const int silent = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len), 0);

    LoadOptions o = SmallRun(ntohs(a.sin_port));
    o.clients = 4;
    o.seconds = 1;
    o.connectTimeoutS = 1;
    const auto j = RunAndParse(o);
    close(silent);
    EXPECT_EQ(j["ready"], 0);
    EXPECT_EQ(j["errors"], 4u) << j.dump();
    EXPECT_EQ(j["error_kinds"]["timeouts"], 4u);
}

}  // namespace
}  // namespace sa::loadgen
