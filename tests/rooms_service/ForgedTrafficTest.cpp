// Traffic the service must refuse: it changes nothing for anyone else and never crashes the service.
#include "RoomsTestHarness.h"

#include "net/wire/Enet.h"
#include "net/wire/RoomsMessages.h"

namespace sa::testing {
namespace {

class Forged : public RoomsFixture {
protected:
    void SetUp() override {
        RoomsFixture::SetUp();
        master = &InRoom("master");
        forger = &InRoom("forger");
        witness = &InRoom("witness");
        ASSERT_TRUE(PumpUntil([&] { return witness->client.PlayerList().size() == 3; }));
        masterView = master->client.Instantiate("Player", {}, {}, {});
        roomObject = master->client.InstantiateRoomObject("Food", {}, {}, {});
        ASSERT_TRUE(PumpUntil([&] { return forger->client.Exists(masterView) && witness->client.Exists(roomObject); }));
    }
    TestClient* master = nullptr;
    TestClient* forger = nullptr;
    TestClient* witness = nullptr;
    uint32_t masterView = 0;
    uint32_t roomObject = 0;
};

TEST_F(Forged, StreamForSomeoneElsesObjectIsRefused) {
    forger->client.SendState(masterView, {true, true, 99.f});
    forger->client.SendState(roomObject, {true});
    ASSERT_TRUE(PumpUntil([&] { return !forger->seen.errors.empty(); }));
    PumpFor(100);
    EXPECT_TRUE(witness->seen.states.empty());
    EXPECT_TRUE(master->seen.states.empty());
    EXPECT_EQ(forger->seen.errors.front(), "State refused: only the object's owner streams its state");
}

TEST_F(Forged, RoomObjectFromANonMasterIsRefused) {
    const uint32_t fake = forger->client.InstantiateRoomObject("Food", {}, {}, {});
    ASSERT_NE(fake, 0u);  // the forger's own copy; nobody else's
    ASSERT_TRUE(PumpUntil([&] { return !forger->seen.errors.empty(); }));
    PumpFor(100);
    EXPECT_FALSE(witness->client.Exists(fake));
    EXPECT_FALSE(master->client.Exists(fake));
    EXPECT_EQ(forger->seen.errors.front(), "Instantiate refused: only the master client creates room objects");
    // Refused ids are not burnt on the service's side either: a late joiner never hears of it.
    TestClient& late = InRoom("late");
    ASSERT_TRUE(PumpUntil([&] { return late.client.Exists(roomObject); }));
    EXPECT_FALSE(late.client.Exists(fake));
}

TEST_F(Forged, DestroyingSomeoneElsesObjectIsRefused) {
    forger->client.Destroy(masterView);
    forger->client.Destroy(roomObject);
    ASSERT_TRUE(PumpUntil([&] { return !forger->seen.errors.empty(); }));
    PumpFor(100);
    EXPECT_TRUE(witness->client.Exists(masterView));
    EXPECT_TRUE(witness->client.Exists(roomObject));
    EXPECT_TRUE(master->client.Exists(masterView));
    EXPECT_EQ(forger->seen.errors.front(), "Destroy refused: only the owner or the master client destroys an object");
    // The master may destroy what it runs, and everyone sees that.
    master->client.Destroy(roomObject);
    EXPECT_TRUE(PumpUntil([&] { return !witness->client.Exists(roomObject) && !forger->client.Exists(roomObject); }));
}

TEST_F(Forged, RpcToAllOnSomeoneElsesObjectIsRefusedButAskingTheMasterIsNot) {
    forger->client.Rpc(masterView, "InvokeDie", RpcTarget::All, {});
    forger->client.Rpc(masterView, "ResponseUpdateRanking", RpcTarget::Others, {std::string("[]")});
    forger->client.Rpc(roomObject, "OnCharWasKilled", RpcTarget::MasterClient, {int32_t(roomObject)});
    ASSERT_TRUE(PumpUntil([&] { return master->seen.Count("rpc:OnCharWasKilled") == 1; }));
    PumpFor(100);
    EXPECT_EQ(witness->seen.Count("rpc:"), 0u);
    EXPECT_EQ(master->seen.Count("rpc:InvokeDie"), 0u);
    EXPECT_EQ(master->seen.Count("rpc:ResponseUpdateRanking"), 0u);
    EXPECT_TRUE(master->seen.Has(fmt::format("rpc:OnCharWasKilled({}) from forger", roomObject)));
    EXPECT_FALSE(forger->seen.errors.empty());
}

// A raw peer that speaks ENet but not our protocol.
class RawPeer {
public:
    explicit RawPeer(uint16_t port) {
        host = wire::CreateClientHost();
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = port;
        peer = enet_host_connect(host.get(), &a, wire::kChannelCount, 0);
    }
    // Pumps until connected / disconnected or about two seconds pass.
    bool WaitFor(ENetEventType type) {
        for (int i = 0; i < 200; ++i) {
            ENetEvent ev;
            while (enet_host_service(host.get(), &ev, 10) > 0) {
                if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
                if (ev.type == type) {
                    lastData = ev.data;
                    return true;
                }
            }
        }
        return false;
    }
    void Send(const std::vector<char>& bytes, wire::Channel channel = wire::kReliableChannel) {
        wire::SendBytes(peer, channel, bytes);
        enet_host_flush(host.get());
    }
    wire::EnetLibrary library;
    wire::EnetHostPtr host;
    ENetPeer* peer = nullptr;
    uint32_t lastData = 0;
};

struct RawCase {
    const char* name;
    std::vector<char> bytes;
    wire::Channel channel;
};

class RawTraffic : public Forged, public ::testing::WithParamInterface<RawCase> {};

TEST_P(RawTraffic, IsDroppedWithoutTouchingTheRoom) {
    RawPeer raw(server.Port());
    ASSERT_TRUE(raw.WaitFor(ENET_EVENT_TYPE_CONNECT));
    raw.Send(GetParam().bytes, GetParam().channel);
    ASSERT_TRUE(raw.WaitFor(ENET_EVENT_TYPE_DISCONNECT));
    EXPECT_EQ(raw.lastData, static_cast<uint32_t>(wire::DisconnectCode::RuleBroken));
    // The room goes on as before.
    master->client.Rpc(masterView, "SyncData", RpcTarget::Others, {std::string("{}")});
    EXPECT_TRUE(PumpUntil([&] { return witness->seen.Count("rpc:SyncData") == 1; }));
    EXPECT_EQ(witness->client.PlayerList().size(), 3u);
    EXPECT_GE(server.Metrics().droppedPeers, 1u);
}

std::vector<char> Garbage() { return {'\xc1', '\x00', '\xff'}; }
std::vector<char> RpcBeforeHello() {
    return wire::Encode(wire::Rpc{1, wire::RpcTarget::All, 0, "InvokeDie", {}});
}
std::vector<char> HelloThenGarbage() {
    wire::PacketWriter w;
    w.Add(wire::Hello{wire::kRoomsProtocolVersion, RoomsFixture::kAppId, "1.2", "raw", "raw"});
    auto bytes = w.Take();
    bytes.push_back('\xc1');
    return bytes;
}
std::vector<char> UnknownType() {
    wire::PacketWriter w;
    w.Add(wire::Hello{wire::kRoomsProtocolVersion, RoomsFixture::kAppId, "1.2", "raw", "raw"});
    auto bytes = w.Take();
    bytes.insert(bytes.end(), {'\x91', '\x7f'});  // [127]
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Cases, RawTraffic,
                         ::testing::Values(RawCase{"garbage", Garbage(), wire::kReliableChannel},
                                           RawCase{"garbage_on_stream_channel", Garbage(), wire::kStreamChannel},
                                           RawCase{"rpc_before_hello", RpcBeforeHello(), wire::kReliableChannel},
                                           RawCase{"hello_then_garbage", HelloThenGarbage(), wire::kReliableChannel},
                                           RawCase{"unknown_type", UnknownType(), wire::kReliableChannel}),
                         [](const auto& p) { return std::string(p.param.name); });

class RateLimits : public RoomsFixture {
protected:
    void Customise(rooms::RoomsServerOptions& o) override {
        o.rpcsPerSecond = 10;
        o.rpcBurst = 10;
        o.maxRefusalsInARow = 50;
    }
};

TEST_F(RateLimits, FloodingRpcsIsCappedThenDropped) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    const uint32_t view = a.client.Instantiate("Player", {}, {}, {});
    ASSERT_TRUE(PumpUntil([&] { return b.client.Exists(view); }));
    for (int i = 0; i < 200; ++i) a.client.Rpc(view, "Spam", RpcTarget::Others, {});
    a.client.Flush();
    ASSERT_TRUE(PumpUntil([&] { return a.seen.disconnected; }));
    EXPECT_EQ(a.seen.cause, DisconnectCause::RuleBroken);
    EXPECT_EQ(a.seen.reason, "rate limit exceeded");
    PumpFor(100);
    EXPECT_LE(b.seen.Count("rpc:Spam"), 11u);
    EXPECT_GE(b.seen.Count("rpc:Spam"), 1u);
}

}  // namespace
}  // namespace sa::testing
