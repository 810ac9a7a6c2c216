// The server program attacked from one loopback address by our own attack client while two honest
// players in a room of their own keep calling each other: the attack is bounded (a slow reader dropped,
// connections per address capped, join replay refused) and the honest players never notice.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tests/rooms_service/RoomsTestHarness.h"
#include "tests/server/MetricsScrape.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScratchFolder.h"

namespace sa {
namespace {

using namespace std::chrono_literals;
using testing::TestClient;

constexpr const char* kAppId = "budget-test";

std::filesystem::path Scratch(const std::string& name) { return test::ScratchFolder("budget-test") / name; }

// The server on ephemeral loopback ports with these settings lines besides the app id.
struct Server {
    explicit Server(const std::string& settings)
        : process({.program = SA_SERVER_BINARY, .folder = test::ScratchFolder("budget-test"),
                   .settings = "rooms.app_id = \"" + std::string(kAppId) + "\"\n" + settings,
                   .settingsName = "settings.toml", .metrics = true}),
          rooms(process.roomsPort),
          chat(process.chatPort) {}
    // A counter or gauge from /metrics, or -1.
    long Metric(const std::string& name) const { return test::ScrapeMetric(process.metricsPort, name); }
    long RssMiB() const {
        std::ifstream status("/proc/" + std::to_string(process.Pid()) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024;
        }
        return -1;
    }
    test::LoopbackServer process;
    int rooms = 0, chat = 0;
};

// Our attack client, run for `seconds` from 127.0.0.2 (or `source`).
struct Attack {
    Attack(const Server& server, const std::string& name, int seconds, const std::string& source = "127.0.0.2")
        : process(std::vector<std::string>{SA_ATTACK_BINARY, name, "--source", source, "--app-id", kAppId, "--rooms",
                                           fmt::format("127.0.0.1:{}", server.rooms), "--chat",
                                           fmt::format("127.0.0.1:{}", server.chat), "--seconds",
                                           std::to_string(seconds)},
                  Scratch("attack.log")) {}
    // The attack's report line once it ended by itself.
    std::optional<nlohmann::json> Report(const std::chrono::milliseconds patience) { return process.Ports(patience); }
    test::ServerProcess process;
};

// Two honest players in a room of their own: one calls the other every few milliseconds, reliably.
class HonestPair {
public:
    explicit HonestPair(const Server& server) {
        for (auto* c : {&_caller, &_callee}) {
            EXPECT_TRUE(c->client.Connect(RoomsSettings{fmt::format("127.0.0.1:{}", server.rooms), kAppId, "honest",
                                                        "", "honest"}));
        }
        EXPECT_TRUE(PumpUntil([&] { return _caller.seen.connected && _callee.seen.connected; }, 5s));
        RoomOptions options;
        options.maxPlayers = 2;
        _caller.client.JoinRandomOrCreateRoom(options);
        EXPECT_TRUE(PumpUntil([&] { return _caller.client.InRoom(); }, 5s));
        _callee.client.JoinRandomOrCreateRoom(options);
        EXPECT_TRUE(PumpUntil([&] { return _callee.client.InRoom() && _caller.client.PlayerList().size() == 2; }, 5s));
        _view = _caller.client.Instantiate("Honest/Player", {}, {}, {});
        EXPECT_NE(_view, 0u);
    }

    // Calls for the given time, then waits for every call to arrive.
    void Play(const std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            _caller.client.Rpc(_view, "Ping", RpcTarget::Others, {static_cast<int32_t>(++_calls)});
            PumpUntil([] { return false; }, 5ms);
        }
        PumpUntil([&] { return Received() == _calls; }, 5s);
    }
    int Calls() const { return _calls; }
    int Received() const { return static_cast<int>(_callee.seen.Count("rpc:Ping")); }
    bool Disconnected() const { return _caller.seen.disconnected || _callee.seen.disconnected; }

private:
    bool PumpUntil(const std::function<bool()>& done, const std::chrono::milliseconds patience) {
        const auto end = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < end) {
            for (auto* c : {&_caller, &_callee}) {
                c->client.Service();
                c->client.Flush();
            }
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }

    TestClient _caller, _callee;
    uint32_t _view = 0;
    int _calls = 0;
};

void ExpectUnaffected(const HonestPair& pair) {
    EXPECT_FALSE(pair.Disconnected());
    EXPECT_GT(pair.Calls(), 100);
    EXPECT_EQ(pair.Received(), pair.Calls()) << "every honest call arrives";
}

TEST(ServerBudgetsTest, AReaderThatCannotKeepUpIsDroppedAndPlayersElsewhereCarryOn) {
    Server server("rooms.max_queued_bytes_per_peer = 262144\n");
    ASSERT_GT(server.rooms, 0);
    HonestPair pair(server);
    Attack attack(server, "slow-reader", 4);
    pair.Play(4s);
    ASSERT_TRUE(attack.Report(10s));
    EXPECT_GE(server.Metric("snake_arena_rooms_dropped_slow_peers_total"), 1);
    ExpectUnaffected(pair);
}

TEST(ServerBudgetsTest, ConnectionsFromOneAddressAreCappedAndOthersStillConnect) {
    Server server("rooms.max_connections_per_address = 8\n");
    ASSERT_GT(server.rooms, 0);
    Attack attack(server, "connections", 4, "127.0.0.3");
    std::this_thread::sleep_for(1500ms);
    // Every connection the attacker holds is on the server's books; no more than its share.
    long most = 0;
    for (int i = 0; i < 10; ++i) {
        most = std::max(most, server.Metric("snake_arena_rooms_connected_peers"));
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_GE(most, 1);
    EXPECT_LE(most, 8);
    HonestPair pair(server);
    pair.Play(1500ms);
    ExpectUnaffected(pair);
    const auto report = attack.Report(10s);
    ASSERT_TRUE(report);
    EXPECT_GT((*report)["connects"].get<long>(), 8) << "the attacker tried far more than it got";
}

TEST(ServerBudgetsTest, JoinsThatWouldReplayABigCacheAreRefusedAndMemoryStaysBounded) {
    Server server("");
    ASSERT_GT(server.rooms, 0);
    HonestPair pair(server);
    Attack attack(server, "cache-churn", 5);
    pair.Play(5s);
    const auto report = attack.Report(10s);
    ASSERT_TRUE(report);
    EXPECT_GT(server.Metric("snake_arena_rooms_refused_joins_total"), 0);
    EXPECT_LT(server.RssMiB(), 256);
    // The cache is at most 1 MiB and replays are budgeted per address: what came back is bounded.
    EXPECT_LT((*report)["bytes_received"].get<long>(), 200L * 1024 * 1024);
    ExpectUnaffected(pair);
}

}  // namespace
}  // namespace sa
