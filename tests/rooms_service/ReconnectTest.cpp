// Connections that survive a bad link, on the real service over ENet: clients reach it through a
// UDP relay that delays and cuts their traffic. Starts that happen together meet in one room, a
// short outage drops nobody, a long one ends in a rejoin of the same seat, a restart of the service
// is reported, and a client that quits is gone from its room at once.
#include <chrono>

#include "RoomsTestHarness.h"
#include "UdpRelay.h"

namespace sa::testing {
namespace {

using namespace std::chrono_literals;

class Reconnect : public RoomsFixture {
protected:
    // A relay in front of the service for one client.
    netsim::UdpRelay& NewRelay(double oneWayDelayMs = 0) {
        relays.push_back(std::make_unique<netsim::UdpRelay>());
        netsim::UdpRelay& relay = *relays.back();
        netsim::RelayOptions options;
        options.upstreamPort = server.Port();
        options.seed = static_cast<uint32_t>(relays.size());
        EXPECT_TRUE(relay.Start(options)) << relay.Error();
        relay.SetProfile(netsim::Direction::Both, netsim::LinkProfile{oneWayDelayMs});
        return relay;
    }

    TestClient& ClientVia(netsim::UdpRelay& relay, const std::string& userId) {
        clients.push_back(std::make_unique<TestClient>());
        TestClient& c = *clients.back();
        const std::string address = fmt::format("127.0.0.1:{}", relay.ListenPort());
        EXPECT_TRUE(c.client.Connect(RoomsSettings{address, kAppId, "1.2", userId, "nick-" + userId}));
        return c;
    }

    static RoomOptions KeepSeats(int32_t playerTtlMs) {
        RoomOptions options;
        options.maxPlayers = 4;
        options.publishUserId = true;
        options.playerTtlMs = playerTtlMs;
        return options;
    }

    // Joins a room that keeps a dropped seat for half a minute.
    void Join(TestClient& c) {
        ASSERT_TRUE(PumpUntil([&] { return c.seen.connected; }));
        c.client.JoinRandomOrCreateRoom(KeepSeats(30000));
        ASSERT_TRUE(PumpUntil([&] { return c.client.InRoom(); }));
    }

    void TearDown() override {
        clients.clear();
        relays.clear();
        RoomsFixture::TearDown();
    }

    std::vector<std::unique_ptr<netsim::UdpRelay>> relays;
};

TEST_F(Reconnect, ThreeGamesStartingTogetherAt50MsMeetInOneRoom) {
    std::vector<TestClient*> games;
    for (const char* id : {"a", "b", "c"}) games.push_back(&ClientVia(NewRelay(50), id));
    // Each asks the moment it is connected, as the game does: all three asks are in flight at once.
    std::vector<bool> asked(games.size(), false);
    ASSERT_TRUE(PumpUntil([&] {
        for (std::size_t i = 0; i < games.size(); ++i) {
            if (games[i]->seen.connected && !asked[i]) {
                games[i]->client.JoinRandomOrCreateRoom(KeepSeats(0));
                asked[i] = true;
            }
        }
        return std::all_of(games.begin(), games.end(), [](TestClient* g) { return g->client.InRoom(); });
    }, 5000));
    const std::string room = games[0]->client.CurrentRoom()->name;
    for (TestClient* g : games) EXPECT_EQ(g->client.CurrentRoom()->name, room);
    ASSERT_TRUE(PumpUntil([&] { return games[0]->client.PlayerList().size() == 3; }));
}

TEST_F(Reconnect, AThreeSecondOutageDropsNobody) {
    TestClient& a = InRoom("a");
    netsim::UdpRelay& link = NewRelay(20);
    TestClient& b = ClientVia(link, "b");
    Join(b);
    const int32_t actor = b.client.LocalPlayer().actorNumber;
    const uint32_t snake = b.client.Instantiate("Player", {}, {}, {});
    ASSERT_TRUE(PumpUntil([&] { return a.client.Exists(snake); }));

    link.StartOutage(3000ms);
    PumpUntil([&] { return !link.InOutage(); }, 5000);
    b.client.Rpc(snake, "Ping", RpcTarget::Others, {std::string("after")});
    ASSERT_TRUE(PumpUntil([&] { return a.seen.Has("rpc:Ping(after) from b"); }, 20000));
    EXPECT_FALSE(b.seen.disconnected);
    EXPECT_FALSE(b.seen.Has("reconnecting"));
    EXPECT_FALSE(a.seen.Has("playerLeft:b"));
    EXPECT_EQ(b.client.LocalPlayer().actorNumber, actor);
}

TEST_F(Reconnect, ALinkLostPastTheTimeoutRejoinsTheSameSeatWithTheRoomsObjects) {
    TestClient& a = NewClient("a");
    Join(a);
    netsim::UdpRelay& link = NewRelay(20);
    TestClient& b = ClientVia(link, "b");
    Join(b);
    const int32_t actor = b.client.LocalPlayer().actorNumber;
    const int32_t number = b.client.PlayerNumber(actor);
    const uint32_t snake = b.client.Instantiate("Player", {}, {}, {});
    const uint32_t doomed = a.client.Instantiate("Food", {}, {}, {});
    ASSERT_TRUE(PumpUntil([&] { return a.client.Exists(snake) && b.client.Exists(doomed); }));

    // Longer than either end waits for a silent peer: both give the connection up.
    link.StartOutage(17000ms);
    ASSERT_TRUE(PumpUntil([&] { return b.client.IsReconnecting(); }, 17000));
    EXPECT_TRUE(b.client.InRoom()) << "the match stays on screen while away";
    EXPECT_TRUE(b.client.Exists(snake));
    // While b's seat is held it stays a player of the room, for those there and for a newcomer (its
    // snake is not "departed" and stays).
    const auto lists = [&](const RoomsClient& c) {
        const auto players = c.PlayerList();
        return std::any_of(players.begin(), players.end(), [&](const RoomPlayer& p) { return p.actorNumber == actor; });
    };
    EXPECT_TRUE(lists(a.client));
    TestClient& late = NewClient("late");
    Join(late);
    EXPECT_TRUE(lists(late.client)) << "a newcomer does not see the held seat";
    // The room changes while b is away, and b goes on playing.
    a.client.Destroy(doomed);
    const uint32_t fresh = a.client.Instantiate("Food", {}, {}, {});
    const uint32_t meal = b.client.Instantiate("Piece", {}, {}, {});
    ASSERT_NE(meal, 0u);
    // What b says meanwhile (it ate, it grew) reaches the others once it is back, in order.
    b.client.Rpc(snake, "Ate", RpcTarget::Others, {std::string("first")});
    b.client.Rpc(meal, "Ate", RpcTarget::Others, {std::string("second")});

    ASSERT_TRUE(PumpUntil([&] { return !b.client.IsReconnecting(); }, 35000));
    ASSERT_FALSE(b.seen.disconnected) << b.seen.reason;
    EXPECT_TRUE(b.seen.Has("rejoined"));
    EXPECT_EQ(b.client.LocalPlayer().actorNumber, actor);
    EXPECT_EQ(b.client.PlayerNumber(actor), number);
    EXPECT_TRUE(b.client.Exists(snake));
    EXPECT_TRUE(b.client.IsMine(snake));
    EXPECT_TRUE(b.client.Exists(fresh));
    EXPECT_FALSE(b.client.Exists(doomed));
    ASSERT_TRUE(PumpUntil([&] { return a.client.Exists(meal); }));
    EXPECT_FALSE(a.seen.Has("playerLeft:b"));
    // And the seat works as before: b's calls reach a.
    b.client.Rpc(snake, "Ping", RpcTarget::Others, {std::string("back")});
    ASSERT_TRUE(PumpUntil([&] { return a.seen.Has("rpc:Ping(back) from b"); }));
    const auto at = [&](const std::string& e) { return std::find(a.seen.events.begin(), a.seen.events.end(), e); };
    ASSERT_NE(at("rpc:Ate(first) from b"), a.seen.events.end()) << "a call made while away was lost";
    EXPECT_LT(at("rpc:Ate(first) from b"), at("rpc:Ate(second) from b"));
    EXPECT_LT(at("spawn:Piece"), at("rpc:Ate(second) from b")) << "a call on a spawn made away follows the spawn";
    EXPECT_LT(at("rpc:Ate(second) from b"), at("rpc:Ping(back) from b"));
    EXPECT_EQ(a.seen.Count("rpc:Ate"), 2u);
}

TEST_F(Reconnect, AServiceRestartIsReportedAsARoomLost) {
    TestClient& a = InRoom("a");
    const uint16_t port = server.Port();
    server.Stop();
    rooms::RoomsServerOptions options;
    options.appId = kAppId;
    options.port = port;
    ASSERT_TRUE(server.Start(options));
    ASSERT_TRUE(PumpUntil([&] { return a.seen.disconnected; }, 20000));
    EXPECT_FALSE(a.client.InRoom());
    EXPECT_FALSE(a.client.IsReconnecting());
    EXPECT_NE(a.seen.reason.find("could not rejoin the room"), std::string::npos) << a.seen.reason;
}

TEST_F(Reconnect, AClientThatQuitsIsGoneFromItsRoomAtOnce) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    ASSERT_TRUE(PumpUntil([&] { return a.seen.Has("entered:b"); }));
    b.client.Disconnect();
    // Far below any time-out: the service hears the leave with the disconnect itself.
    ASSERT_TRUE(PumpUntil([&] { return a.seen.Has("playerLeft:b"); }, 500));
}

}  // namespace
}  // namespace sa::testing
