// Nodes of a cluster on one Redis, each a real snake-arena-server process: players who connect to
// different nodes meet in one room and play, players in rooms are summed over the nodes, seat tokens
// are single-use, bound to their user and expiring, a node killed mid-match is forgotten and its
// players start again elsewhere, and the nodes ride out a Redis restart and a Redis outage.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/wire/Enet.h"
#include "net/wire/RoomsMessages.h"
#include "tests/rooms_service/RoomsTestHarness.h"
#include "tests/server/ClusterNodes.h"

namespace sa {
namespace {

using namespace std::chrono_literals;
using test::ClusterNodeProcess;
using test::ClusterNodes;
using testing::TestClient;

// A peer that speaks the encoded wire itself, to hold a seat token in its hands.
class WirePeer {
public:
    explicit WirePeer(const std::string& host, const int port) : _host(wire::CreateClientHost()) {
        ENetAddress a{};
        enet_address_set_host_ip(&a, host.c_str());
        a.port = static_cast<uint16_t>(port);
        _peer = enet_host_connect(_host.get(), &a, wire::kChannelCount, 0);
    }
    ~WirePeer() {
        if (_peer != nullptr && _connected) {
            enet_peer_disconnect_now(_peer, 0);
            enet_host_flush(_host.get());
        }
    }

    // Connects and says hello as this user; false unless welcomed.
    bool Hello(const std::string& userId) {
        if (!Pump([&] { return _connected; }, 3s)) return false;
        Send(wire::Hello{wire::kRoomsProtocolVersion, test::kClusterAppId, "1.0", userId, userId});
        return Next<wire::Welcome>().has_value();
    }

    template <typename Msg>
    void Send(const Msg& message) { SendPacket(wire::Encode(message)); }
    void SendPacket(const std::vector<char>& bytes) {
        wire::SendBytes(_peer, wire::kReliableChannel, bytes);
        enet_host_flush(_host.get());
    }

    // The next message of that type (others are skipped), or nullopt after the patience.
    template <typename Msg>
    std::optional<Msg> Next(const std::chrono::milliseconds patience = 3s) {
        std::optional<Msg> found;
        Pump([&] {
            for (std::size_t i = 0; i < _packets.size() && !found; ++i) {
                wire::PacketReader reader(_packets[i].data(), _packets[i].size());
                uint8_t type = 0;
                while (reader.Next(type)) {
                    if (type != Msg::kType) continue;
                    Msg m;
                    if (reader.Read(m)) found = std::move(m);
                    break;
                }
                if (found) _packets.erase(_packets.begin(), _packets.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            }
            return found.has_value();
        }, patience);
        return found;
    }

private:
    template <typename Done>
    bool Pump(Done done, const std::chrono::milliseconds patience) {
        const auto end = std::chrono::steady_clock::now() + patience;
        do {
            ENetEvent ev;
            while (enet_host_service(_host.get(), &ev, 5) > 0) {
                if (ev.type == ENET_EVENT_TYPE_CONNECT) _connected = true;
                if (ev.type == ENET_EVENT_TYPE_DISCONNECT) _connected = false;
                if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                    _packets.emplace_back(reinterpret_cast<const char*>(ev.packet->data),
                                          reinterpret_cast<const char*>(ev.packet->data) + ev.packet->dataLength);
                    enet_packet_destroy(ev.packet);
                }
            }
            if (done()) return true;
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    wire::EnetLibrary _library;
    wire::EnetHostPtr _host;
    ENetPeer* _peer = nullptr;
    bool _connected = false;
    std::vector<std::vector<char>> _packets;
};

RoomOptions Room(const int maxPlayers) {
    RoomOptions options;
    options.maxPlayers = static_cast<uint8_t>(maxPlayers);
    return options;
}

class ClusterTest : public ::testing::Test {
protected:
    ClusterTest() : cluster(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    void SetUp() override { ASSERT_TRUE(cluster.Redis().Ok()) << "redis-server did not start"; }
    void TearDown() override {
        if (HasFailure()) std::printf("%s", cluster.Logs().c_str());
    }

    ClusterNodeProcess& Node(const std::string& id, const int workers = 1) {
        ClusterNodeProcess* node = cluster.Start(id, workers);
        EXPECT_NE(node, nullptr) << "node " << id << " did not start";
        if (node == nullptr) throw std::runtime_error("node did not start");
        return *node;
    }

    TestClient& Connect(const ClusterNodeProcess& node, const std::string& userId) {
        return _clients.Connect(node.RoomsAddress(), test::kClusterAppId, userId, 8s);
    }

    bool PumpUntil(const std::function<bool()>& done, const std::chrono::milliseconds patience = 8s) {
        return _clients.PumpUntil(done, patience);
    }

    // Creates a room of that size and waits until the client is in it.
    bool Opens(TestClient& c, const int maxPlayers) {
        c.client.CreateRoom(Room(maxPlayers));
        return PumpUntil([&] { return c.client.InRoom(); });
    }

    // Joins an open room (or creates one) and waits until the client is in it ...
    bool Joins(TestClient& c, const int maxPlayers) {
        c.client.JoinRandomOrCreateRoom(Room(maxPlayers));
        return PumpUntil([&] { return c.client.InRoom(); });
    }
    // ... and until `seenBy` lists that many players.
    bool Joins(TestClient& c, const int maxPlayers, const TestClient& seenBy, const std::size_t players) {
        c.client.JoinRandomOrCreateRoom(Room(maxPlayers));
        return PumpUntil([&] { return c.client.InRoom() && seenBy.client.PlayerList().size() == players; });
    }

    // A seat reserved through `via` for this user, as the node answers it.
    std::optional<wire::JoinElsewhere> SeatVia(const ClusterNodeProcess& via, const std::string& userId) {
        WirePeer peer("127.0.0.1", via.roomsPort);
        if (!peer.Hello(userId)) return std::nullopt;
        peer.Send(wire::JoinRoom{wire::JoinMode::RandomOrCreate, {}});
        return peer.Next<wire::JoinElsewhere>();
    }

    // Presents a token on the node it names and asks for the join; the answer's failure reason, or
    // empty when the room was joined.
    std::string Present(const wire::JoinElsewhere& seat, const std::string& userId, const std::string& token) {
        WirePeer peer(seat.host.empty() ? "127.0.0.1" : seat.host, seat.port);
        if (!peer.Hello(userId)) return "no welcome";
        peer.Send(wire::ClaimSeat{token});
        peer.Send(wire::JoinRoom{wire::JoinMode::RandomOrCreate, {}});
        const auto failed = peer.Next<wire::JoinFailed>(1500ms);
        return failed ? failed->reason : std::string();
    }

    ClusterNodes cluster;
    testing::TestClients _clients;
};

TEST_F(ClusterTest, PlayersOnTwoNodesMeetInOneRoomAndPlay) {
    ClusterNodeProcess& a = Node("a");
    ClusterNodeProcess& b = Node("b");
    ASSERT_TRUE(cluster.WaitForLiveNodes(2));
    // No room anywhere: the least loaded node creates it (a and b tie, a's id comes first), so the
    // first player, who asked node b, is sent to node a.
    TestClient& first = Connect(b, "first");
    ASSERT_TRUE(Joins(first, 4));
    EXPECT_EQ(first.seen.Count("joined"), 1u);
    const uint32_t view = first.client.Instantiate("Cluster/Player", {}, {}, {});
    ASSERT_NE(view, 0u);

    TestClient& second = Connect(b, "second");
    ASSERT_TRUE(Joins(second, 4, first, 2));
    EXPECT_EQ(second.client.CurrentRoom()->name, first.client.CurrentRoom()->name);
    // Sent from node b to node a by the client library alone: one connect and one join.
    EXPECT_EQ(second.seen.Count("connected"), 1u);
    EXPECT_EQ(second.seen.Count("joined"), 1u);
    EXPECT_EQ(second.seen.Count("disconnected"), 0u);
    EXPECT_EQ(second.seen.Count("spawn:Cluster/Player"), 1u) << "the joiner hears of the object made before it came";

    first.client.Rpc(view, "Ping", RpcTarget::Others, {int32_t{1}});
    const uint32_t reply = second.client.Instantiate("Cluster/Player", {}, {}, {});
    ASSERT_NE(reply, 0u);
    second.client.Rpc(reply, "Pong", RpcTarget::All, {int32_t{2}});
    for (int i = 0; i < 5; ++i) first.client.SendState(view, {int32_t{i}});
    EXPECT_TRUE(PumpUntil([&] {
        return second.seen.Count("rpc:Ping") == 1 && first.seen.Count("rpc:Pong") == 1 && !second.seen.states.empty();
    }));

    // A late joiner on node b is sent on too and replayed both objects.
    TestClient& late = Connect(b, "late");
    ASSERT_TRUE(Joins(late, 4, first, 3));
    EXPECT_EQ(late.client.CurrentRoom()->name, first.client.CurrentRoom()->name);
    EXPECT_EQ(late.seen.Count("spawn:Cluster/Player"), 2u);
    EXPECT_EQ(late.seen.Count("connected"), 1u);

    EXPECT_EQ(b.Metric("snake_arena_rooms_handed_to_nodes_total"), 3);
    EXPECT_EQ(a.Metric("snake_arena_rooms_players_in_rooms"), 3);
    EXPECT_EQ(b.Metric("snake_arena_rooms_rooms"), 0) << "the room lives on node a only";
}

TEST_F(ClusterTest, PlayersInRoomsIsTheSumOverNodesAndUserIdsAreClusterWide) {
    std::vector<ClusterNodeProcess*> nodes{&Node("a"), &Node("b"), &Node("c")};
    ASSERT_TRUE(cluster.WaitForLiveNodes(3));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        TestClient& c = Connect(*nodes[i], fmt::format("player-{}", i));
        ASSERT_TRUE(Opens(c, 1));  // full at once: nobody is sent to it
    }
    EXPECT_TRUE(ClusterNodes::WaitUntil([&] {
        for (const auto* n : nodes)
            if (n->Metric("snake_arena_cluster_players_in_rooms") != 3) return false;
        return true;
    }, 5s));
    TestClient& watcher = Connect(*nodes[1], "watcher");
    EXPECT_EQ(watcher.client.CountOfPlayersInRooms(), 3) << "what the bot fill reads";

    // One live connection per user id over every node.
    TestClient& twin = _clients.Add();
    ASSERT_TRUE(twin.client.Connect(RoomsSettings{nodes[2]->RoomsAddress(), test::kClusterAppId, "1.0", "player-0", "twin"}));
    EXPECT_TRUE(PumpUntil([&] { return twin.seen.disconnected; }));
    EXPECT_EQ(twin.seen.cause, DisconnectCause::Refused);

    // A clean stop withdraws the node at once, without waiting for its time to live.
    ASSERT_EQ(nodes[2]->process->Stop(SIGTERM, 5s), 0);
    nodes[2]->alive = false;
    EXPECT_TRUE(cluster.WaitForLiveNodes(2, 1800ms)) << "by the next renewal, well inside the three-second time to live";
}

// A room's name is one room's over every node: a chosen name, and one a node generated (a player may
// choose a name of that form), until that room ends.
TEST_F(ClusterTest, ARoomNameIsOneRoomsOverEveryNodeUntilThatRoomEnds) {
    ClusterNodeProcess& a = Node("a", 2);
    ClusterNodeProcess& b = Node("b", 2);
    ASSERT_TRUE(cluster.WaitForLiveNodes(2));
    for (const std::string chosen : {"friends", ""}) {
        RoomOptions options = Room(4);
        options.name = chosen;
        TestClient& owner = Connect(a, "owner-" + chosen);
        owner.client.CreateRoom(options);
        ASSERT_TRUE(PumpUntil([&] { return owner.client.InRoom(); })) << chosen;
        options.name = owner.client.CurrentRoom()->name;

        TestClient& rival = Connect(b, "rival-" + chosen);
        rival.client.CreateRoom(options);
        ASSERT_TRUE(PumpUntil([&] { return rival.seen.Count("createFailed:") == 1; })) << options.name;
        EXPECT_TRUE(rival.seen.Has("createFailed:a room of that name exists")) << options.name;
        EXPECT_EQ(b.Metric("snake_arena_rooms_rooms"), 0) << options.name;

        // The room ends with its last player; then its name is free on every node.
        owner.client.LeaveRoom();
        ASSERT_TRUE(PumpUntil([&] { return a.Metric("snake_arena_rooms_rooms") == 0; })) << options.name;
        rival.client.CreateRoom(options);
        ASSERT_TRUE(PumpUntil([&] { return rival.client.InRoom(); })) << options.name;
        EXPECT_EQ(rival.client.CurrentRoom()->name, options.name);
        rival.client.LeaveRoom();
        ASSERT_TRUE(PumpUntil([&] { return b.Metric("snake_arena_rooms_rooms") == 0; })) << options.name;
    }
}

// Every create under a name in use asks Redis: a peer that sends a hundred of them is held to the join
// budget, and an honest player creates its own room meanwhile.
TEST_F(ClusterTest, CreatesUnderANameInUseAreBoundedByTheJoinBudgetAndHonestPlayersCreateOn) {
    ClusterNodeProcess& a = Node("a");
    ClusterNodeProcess& b = Node("b");
    ASSERT_TRUE(cluster.WaitForLiveNodes(2));
    RoomOptions friends = Room(4);
    friends.name = "friends";
    TestClient& owner = Connect(a, "owner");
    owner.client.CreateRoom(friends);
    ASSERT_TRUE(PumpUntil([&] { return owner.client.InRoom(); }));

    WirePeer spammer("127.0.0.1", b.roomsPort);
    ASSERT_TRUE(spammer.Hello("spammer"));
    wire::JoinRoom create{wire::JoinMode::Create, {}};
    create.options.name = "friends";
    wire::PacketWriter w;
    for (int i = 0; i < 100; ++i) w.Add(create);
    spammer.SendPacket(w.Take());
    EXPECT_TRUE(ClusterNodes::WaitUntil([&] { return b.Metric("snake_arena_rooms_refused_joins_total") >= 90; }, 5s))
        << "past the join burst, refused before the directory is asked";

    RoomOptions own = Room(4);
    own.name = "honest";
    TestClient& honest = Connect(b, "honest");
    honest.client.CreateRoom(own);
    ASSERT_TRUE(PumpUntil([&] { return honest.client.InRoom(); }));
    EXPECT_EQ(honest.client.CurrentRoom()->name, "honest");
    EXPECT_EQ(b.Metric("snake_arena_rooms_rooms"), 1);
}

// With Redis away each node checks names on its own, so two nodes may both create one name. Once Redis
// is back one of them holds it and the other says so once; both rooms play on, no third room of that
// name starts anywhere, and the name passes to the other room when the holder's room ends.
TEST_F(ClusterTest, ANameTakenOnTwoNodesDuringAnOutageIsResolvedWhenRedisIsBack) {
    ClusterNodeProcess& a = Node("a");
    ClusterNodeProcess& b = Node("b");
    ASSERT_TRUE(cluster.WaitForLiveNodes(2));
    cluster.Redis().Stop();
    ASSERT_TRUE(ClusterNodes::WaitUntil([&] {
        return a.Metric("snake_arena_cluster_redis_reachable") == 0 && b.Metric("snake_arena_cluster_redis_reachable") == 0;
    }, 5s));
    RoomOptions friends = Room(4);
    friends.name = "friends";
    TestClient& onA = Connect(a, "on-a");
    TestClient& onB = Connect(b, "on-b");
    onA.client.CreateRoom(friends);
    onB.client.CreateRoom(friends);
    ASSERT_TRUE(PumpUntil([&] { return onA.client.InRoom() && onB.client.InRoom(); })) << "each node checks the name on its own";

    ASSERT_TRUE(cluster.Redis().Restart());
    const char* conflict = "was taken on another node too";
    const auto said = [&](const ClusterNodeProcess& n, const char* what) { return n.process->Log().find(what) != std::string::npos; };
    ASSERT_TRUE(ClusterNodes::WaitUntil([&] { return said(a, conflict) || said(b, conflict); }, 10s));
    ASSERT_TRUE(cluster.WaitForLiveNodes(2));
    ClusterNodeProcess& c = Node("c");
    ASSERT_TRUE(cluster.WaitForLiveNodes(3));
    TestClient& third = Connect(c, "third");
    third.client.CreateRoom(friends);
    ASSERT_TRUE(PumpUntil([&] { return third.seen.Count("createFailed:") == 1; }));
    EXPECT_TRUE(third.seen.Has("createFailed:a room of that name exists"));

    const bool aHolds = said(b, conflict);
    ClusterNodeProcess& loser = aHolds ? b : a;
    TestClient& holderRoom = aHolds ? onA : onB;
    TestClient& loserRoom = aHolds ? onB : onA;
    EXPECT_FALSE(said(aHolds ? a : b, conflict)) << "one node holds the name";
    holderRoom.client.Rpc(holderRoom.client.Instantiate("Cluster/Player", {}, {}, {}), "StillHere", RpcTarget::All, {});
    EXPECT_TRUE(PumpUntil([&] { return holderRoom.seen.Count("rpc:StillHere") == 1; }));

    holderRoom.client.LeaveRoom();
    EXPECT_TRUE(PumpUntil([&] { return said(loser, "is this node's alone again"); }))
        << "the other room's node claims it with its next renewal";
    third.client.CreateRoom(friends);
    ASSERT_TRUE(PumpUntil([&] { return third.seen.Count("createFailed:") == 2; })) << "held by the room that is left";
    EXPECT_TRUE(loserRoom.client.InRoom());
    const auto count = [](const std::string& log, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(loser.process->Log(), conflict), 1u) << "said once, not with every renewal";

    loserRoom.client.LeaveRoom();
    ASSERT_TRUE(PumpUntil([&] { return loser.Metric("snake_arena_rooms_rooms") == 0; }));
    third.client.CreateRoom(friends);
    EXPECT_TRUE(PumpUntil([&] { return third.client.InRoom(); }));
}

TEST_F(ClusterTest, SeatTokensAreSingleUseBoundToTheirUserAndExpire) {
    ClusterNodeProcess& a = Node("a");
    ClusterNodeProcess& b = Node("b");
    ASSERT_TRUE(cluster.WaitForLiveNodes(2));
    TestClient& holder = Connect(a, "holder");
    ASSERT_TRUE(Opens(holder, 8));

    const auto seat = SeatVia(b, "u1");
    ASSERT_TRUE(seat) << "node b sends the join to node a";
    EXPECT_EQ(seat->port, a.roomsPort);
    EXPECT_EQ(seat->host, "127.0.0.1");
    ASSERT_EQ(seat->token.size(), 32u);
    EXPECT_EQ(Present(*seat, "u1", seat->token), "") << "the seat is taken";
    ASSERT_TRUE(PumpUntil([&] { return holder.client.PlayerList().size() == 2; }));
    ASSERT_TRUE(PumpUntil([&] { return holder.client.PlayerList().size() == 1; })) << "u1's peer has gone again";

    struct Case {
        const char* what;
        std::function<std::string()> present;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"used twice", [&] { return Present(*seat, "u1", seat->token); }, "seat token unknown, used or expired"},
        {"another player's",
         [&] {
             const auto other = SeatVia(b, "u2");
             return other ? Present(*other, "u3", other->token) : std::string("no seat");
         },
         "seat token belongs to another player"},
        {"never issued", [&] { return Present(*seat, "u4", std::string(32, 'f')); }, "seat token unknown, used or expired"},
        {"expired",
         [&] {
             const auto late = SeatVia(b, "u5");
             if (!late) return std::string("no seat");
             std::this_thread::sleep_for(5500ms);  // a seat is held for five seconds
             return Present(*late, "u5", late->token);
         },
         "seat token unknown, used or expired"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.present(), c.reason) << c.what;
    EXPECT_EQ(a.Metric("snake_arena_rooms_refused_seats_total"), 4);
    PumpUntil([] { return false; }, 200ms);
    EXPECT_EQ(holder.client.PlayerList().size(), 1u) << "a refused seat takes no place in the room";
    EXPECT_EQ(holder.seen.Count("entered:"), 1u) << "only u1 ever came in";
}

TEST_F(ClusterTest, GuessingSeatTokensIsBoundedByTheJoinBudgetAndHonestPlayersJoinOn) {
    ClusterNodeProcess& a = Node("a");
    ClusterNodeProcess& b = Node("b");
    ASSERT_TRUE(cluster.WaitForLiveNodes(2));
    TestClient& holder = Connect(a, "holder");
    ASSERT_TRUE(Opens(holder, 8));

    // One packet of two hundred guesses, each one a claim and a join: every join would ask Redis.
    WirePeer guesser("127.0.0.1", a.roomsPort);
    ASSERT_TRUE(guesser.Hello("guesser"));
    wire::PacketWriter w;
    for (int i = 0; i < 100; ++i) {
        w.Add(wire::ClaimSeat{fmt::format("{:032x}", i)});
        w.Add(wire::JoinRoom{wire::JoinMode::Random, {}});
    }
    guesser.SendPacket(w.Take());
    EXPECT_TRUE(ClusterNodes::WaitUntil([&] { return a.Metric("snake_arena_rooms_refused_joins_total") >= 80; }, 5s));
    EXPECT_LE(a.Metric("snake_arena_rooms_refused_seats_total"), 10) << "only the join burst reached the directory";

    TestClient& honest = Connect(b, "honest");
    ASSERT_TRUE(Joins(honest, 8, holder, 2));
    EXPECT_EQ(honest.client.CurrentRoom()->name, holder.client.CurrentRoom()->name);
}

TEST_F(ClusterTest, NodeKilledMidMatchIsForgottenAndItsPlayersStartAgainElsewhere) {
    ClusterNodeProcess& a = Node("a");
    ClusterNodeProcess& b = Node("b");
    ASSERT_TRUE(cluster.WaitForLiveNodes(2));
    TestClient& host = Connect(b, "host");
    ASSERT_TRUE(Opens(host, 4));
    TestClient& player = Connect(a, "player");
    ASSERT_TRUE(Joins(player, 4, host, 2));
    const std::string lostRoom = player.client.CurrentRoom()->name;

    b.Kill();
    const auto killedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(ClusterNodes::WaitUntil([&] { return a.Metric("snake_arena_cluster_live_nodes") == 1; }, 10s));
    const auto forgotten = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killedAt);
    EXPECT_LE(forgotten.count(), 3000 + 1000 + 500) << "within the time to live, one renewal and the test's poll";

    // The player's link to node b is lost; its rejoin there finds nobody, and it is told so.
    ASSERT_TRUE(PumpUntil([&] { return player.seen.disconnected; }, 45s));
    EXPECT_EQ(player.seen.Count("reconnecting"), 1u);
    // Starting again where it first connected lands it in a room that lives (its snake starts afresh).
    TestClient& again = Connect(a, "player");
    ASSERT_TRUE(Joins(again, 4));
    EXPECT_NE(again.client.CurrentRoom()->name, lostRoom);
    EXPECT_EQ(a.Metric("snake_arena_rooms_players_in_rooms"), 1) << "the room is on node a";
}

TEST_F(ClusterTest, RedisRestartedMidMatchThenTheNextJoinWorks) {
    ClusterNodeProcess& a = Node("a");
    ClusterNodeProcess& b = Node("b");
    ASSERT_TRUE(cluster.WaitForLiveNodes(2));
    TestClient& first = Connect(a, "first");
    ASSERT_TRUE(Opens(first, 4));
    const uint32_t view = first.client.Instantiate("Cluster/Player", {}, {}, {});
    TestClient& second = Connect(b, "second");
    ASSERT_TRUE(Joins(second, 4, first, 2));

    ASSERT_TRUE(cluster.Redis().Restart());
    // Both nodes notice the empty Redis and register again, their rooms with them.
    ASSERT_TRUE(ClusterNodes::WaitUntil([&] {
        return a.Metric("snake_arena_cluster_registrations_total") >= 2 && b.Metric("snake_arena_cluster_registrations_total") >= 2;
    }, 10s));
    ASSERT_TRUE(cluster.WaitForLiveNodes(2));
    first.client.Rpc(view, "StillHere", RpcTarget::Others, {});
    EXPECT_TRUE(PumpUntil([&] { return second.seen.Count("rpc:StillHere") == 1; })) << "the match never stopped";

    TestClient& next = Connect(b, "next");
    ASSERT_TRUE(Joins(next, 4, first, 3));
    EXPECT_EQ(next.client.CurrentRoom()->name, first.client.CurrentRoom()->name);
}

TEST_F(ClusterTest, RedisUnreachableKeepsRoomsRunningRefusesSeatsOnceLoggedAndRecovers) {
    ClusterNodeProcess& a = Node("a");
    ClusterNodeProcess& b = Node("b");
    ASSERT_TRUE(cluster.WaitForLiveNodes(2));
    TestClient& first = Connect(a, "first");
    ASSERT_TRUE(Opens(first, 4));
    const uint32_t view = first.client.Instantiate("Cluster/Player", {}, {}, {});
    TestClient& second = Connect(a, "second");
    ASSERT_TRUE(Joins(second, 4, first, 2));
    const auto seat = SeatVia(b, "traveller");  // reserved while Redis answered
    ASSERT_TRUE(seat);

    cluster.Redis().Stop();
    ASSERT_TRUE(ClusterNodes::WaitUntil([&] {
        return a.Metric("snake_arena_cluster_redis_reachable") == 0 && b.Metric("snake_arena_cluster_redis_reachable") == 0;
    }, 5s));
    first.client.Rpc(view, "StillHere", RpcTarget::Others, {});
    EXPECT_TRUE(PumpUntil([&] { return second.seen.Count("rpc:StillHere") == 1; })) << "the room keeps relaying";
    EXPECT_EQ(Present(*seat, "traveller", seat->token),
              "the cluster directory is unreachable: seats on other nodes cannot be taken now");
    // Joins and creates inside a node still work, however many.
    for (int i = 0; i < 3; ++i) {
        TestClient& local = Connect(b, fmt::format("local-{}", i));
        const auto asked = std::chrono::steady_clock::now();
        ASSERT_TRUE(Joins(local, 1));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
        std::printf("join on a node without Redis: %lld ms\n", static_cast<long long>(took.count()));
    }
    const auto countUnreachable = [](const std::string& log) {
        std::size_t n = 0;
        for (std::size_t at = log.find("unreachable"); at != std::string::npos; at = log.find("unreachable", at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(countUnreachable(b.process->Log()), 1u) << "logged once, not per join";

    ASSERT_TRUE(cluster.Redis().Restart());
    ASSERT_TRUE(ClusterNodes::WaitUntil([&] {
        return a.Metric("snake_arena_cluster_redis_reachable") == 1 && b.Metric("snake_arena_cluster_redis_reachable") == 1;
    }, 10s));
    ASSERT_TRUE(cluster.WaitForLiveNodes(2));
    TestClient& next = Connect(b, "next");
    ASSERT_TRUE(Joins(next, 4, first, 3))
        << "a join across nodes works again";
    EXPECT_EQ(next.client.CurrentRoom()->name, first.client.CurrentRoom()->name);
}

TEST_F(ClusterTest, RedisThatStopsAnsweringHoldsAJoinUpOnlyBriefly) {
    ClusterNodeProcess& a = Node("a");
    ClusterNodeProcess& b = Node("b");
    ASSERT_TRUE(cluster.WaitForLiveNodes(2));
    TestClient& first = Connect(a, "first");
    ASSERT_TRUE(Opens(first, 4));

    // Hung, not gone: connections stay open and nothing answers, so only the timeouts end a call.
    cluster.Redis().Pause();
    const auto paused = std::chrono::steady_clock::now();
    TestClient& second = Connect(b, "second");
    ASSERT_TRUE(Joins(second, 4));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - paused);
    std::printf("connect and join on a node whose Redis hangs: %lld ms\n", static_cast<long long>(took.count()));
    EXPECT_LT(took.count(), 3000) << "a hung Redis must not hold a shard up (no timeout would hang it for good)";
    EXPECT_EQ(b.Metric("snake_arena_rooms_rooms"), 1) << "created on node b itself";
    EXPECT_EQ(b.Metric("snake_arena_cluster_redis_reachable"), 0) << "the shard's failed call told the whole node";

    cluster.Redis().Resume();
    ASSERT_TRUE(ClusterNodes::WaitUntil([&] { return b.Metric("snake_arena_cluster_redis_reachable") == 1; }, 10s));
    TestClient& third = Connect(b, "third");
    ASSERT_TRUE(Joins(third, 4));
    EXPECT_EQ(third.client.CurrentRoom()->name, first.client.CurrentRoom()->name) << "the oldest open room again";
}

}  // namespace
}  // namespace sa
