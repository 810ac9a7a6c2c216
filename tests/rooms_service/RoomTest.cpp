// The room's own rules, without a network: numbers, master choice, view ids.
#include <gtest/gtest.h>

#include "net/wire/Packet.h"
#include "services/rooms/Room.h"

namespace sa::rooms {
namespace {

// The messages queued for one session, by type.
std::vector<uint8_t> TypesFor(Outbox& out, SessionId session) {
    // Taking the packets empties the outbox for every session, so messages to others are dropped
    // here too. One call can look at one session's share of what was queued since the last take.
    std::vector<uint8_t> types;
    for (const auto& p : out.TakePackets()) {
        if (p.to != session) continue;
        wire::PacketReader r(p.bytes.data(), p.bytes.size());
        uint8_t t = 0;
        while (r.Next(t)) types.push_back(t);
    }
    return types;
}

wire::RoomOptions Options(uint8_t maxPlayers) {
    wire::RoomOptions o;
    o.maxPlayers = maxPlayers;
    return o;
}

wire::RoomOptions TtlOptions(int32_t playerTtlMs) {
    wire::RoomOptions o = Options(4);
    o.playerTtlMs = playerTtlMs;
    return o;
}

// The joins give a, b and c the numbers 0, 1 and 2. Once a has gone, c holds 2 and d the reused 1,
// so d becomes master although it joined last: the number decides, not the order of arrival.
TEST(Room, PlayerNumbersAreTheLowestFreeAndMasterGoesToTheLowestNumber) {
    Room room("r", "1.2", Options(4), {});
    Outbox out;
    const int32_t a = room.Join(1, "a", "", 0, out);
    const int32_t b = room.Join(2, "b", "", 0, out);
    const int32_t c = room.Join(3, "c", "", 0, out);
    room.Leave(b, 0, out);                               // frees number 1
    const int32_t d = room.Join(4, "d", "", 0, out);     // takes number 1
    (void)c;
    EXPECT_EQ(room.Master(), a);
    room.Leave(a, 0, out);
    EXPECT_EQ(room.Master(), d);                         // number 1 beats c's number 2
    EXPECT_TRUE(room.IsFull() == false);
}

TEST(Room, ViewIdsAreUsedOnceAndInOrderWithSkipsAndAreRefilled) {
    RoomLimits limits;
    // A block this small lets a handful of spawns reach the refill: the join grants ids 1 to 4.
    limits.viewIdBlock = 4;
    Room room("r", "1.2", Options(4), limits);
    Outbox out;
    const int32_t a = room.Join(1, "a", "", 0, out);
    // Clears what the join queued, so that the check after the loop sees only what the spawns
    // caused.
    out.TakePackets();
    wire::Instantiate m;
    m.owner = a;
    m.templatePath = "Player";
    // Granted 1..4. A skipped id is spent (a client that spawned and destroyed offline skips some).
    const std::vector<std::pair<uint32_t, std::string>> steps = {
        {2, ""}, {1, "view id not granted"}, {2, "view id not granted"}, {5, "view id not granted"}, {3, ""}};
    // Accepting 2 spends 1 as well, so 1 is refused as skipped, 2 as used and 5 as beyond the
    // grant. Then 3 passes and leaves only 4. A refusal changes nothing for the ids after it.
    for (const auto& [id, why] : steps) {
        m.viewId = id;
        EXPECT_EQ(room.Instantiate(a, m, out), why) << "view id " << id;
    }
    // One left of four: a new block follows.
    EXPECT_EQ(TypesFor(out, 1), std::vector<uint8_t>{wire::ViewIds::kType});
    // The id refused above is valid now that the new block is granted. The id 4 is skipped, so the
    // objects are 2, 3 and 5.
    m.viewId = 5;
    EXPECT_EQ(room.Instantiate(a, m, out), "");
    EXPECT_EQ(room.ObjectCount(), 3u);
}

TEST(Room, ADroppedPlayerRejoinsItsSeatOnANewSessionWithTheRoomReplayed) {
    Room room("r", "1.2", TtlOptions(10000), RoomLimits{});
    Outbox out;
    const int32_t a = room.Join(1, "a", "", 0, out);
    const int32_t b = room.Join(2, "b", "", 0, out);
    wire::Instantiate m;
    m.owner = a;
    m.templatePath = "Player";
    m.viewId = 1;
    ASSERT_EQ(room.Instantiate(a, m, out), "");
    EXPECT_FALSE(room.Rejoin(b, 3, out)) << "a live seat is not taken over";
    room.Drop(b, 100, out);
    ASSERT_TRUE(room.HoldsSeat(b));
    // Drops what the joins, the spawn and the drop queued, so that session 3's packets hold the
    // replay alone.
    out.TakePackets();
    ASSERT_TRUE(room.Rejoin(b, 3, out));
    // The order matters: the room comes first, then the objects that live in it.
    EXPECT_EQ(TypesFor(out, 3), (std::vector<uint8_t>{wire::JoinedRoom::kType, wire::Instantiate::kType}));
    EXPECT_FALSE(room.HoldsSeat(b));
    EXPECT_FALSE(room.Rejoin(b, 4, out)) << "one seat, one rejoin";
    room.Drop(b, 200, out);
    // Dropped at 200 with 10000 ms to live, the seat ends at 10200. Rejoin is given no time, so it
    // is this tick that ends the seat.
    room.Tick(200 + 10000, out);
    EXPECT_FALSE(room.Rejoin(b, 5, out)) << "the seat is gone after the player time to live";
}

TEST(Room, ObjectLimitPerPlayerHolds) {
    RoomLimits limits;
    limits.maxObjectsPerPlayer = 2;
    Room room("r", "1.2", Options(4), limits);
    Outbox out;
    const int32_t a = room.Join(1, "a", "", 0, out);
    wire::Instantiate m;
    // An object with owner 0 still counts against the player who made it.
    m.owner = 0;
    m.templatePath = "Food";
    for (uint32_t id = 1; id <= 2; ++id) {
        m.viewId = id;
        EXPECT_EQ(room.Instantiate(a, m, out), "");
    }
    // The same id is refused at the limit and accepted after a destroy, so a refusal for the limit
    // does not spend the id.
    m.viewId = 3;
    EXPECT_EQ(room.Instantiate(a, m, out), "too many objects");
    EXPECT_EQ(room.Destroy(a, 1, out), "");
    EXPECT_EQ(room.Instantiate(a, m, out), "");
}

TEST(Room, PlayerTimeToLiveKeepsADroppedPlayerInactiveThenEndsIt) {
    wire::RoomOptions o = Options(2);
    o.playerTtlMs = 1000;
    Room room("r", "1.2", o, {});
    Outbox out;
    const int32_t a = room.Join(1, "a", "", 0, out);
    const int32_t b = room.Join(2, "b", "", 0, out);
    out.TakePackets();
    room.Drop(a, 100, out);
    EXPECT_EQ(room.Master(), b);                       // an inactive player is never master
    EXPECT_TRUE(room.IsFull());                        // but keeps its place
    EXPECT_EQ(room.ActivePlayers(), 1);
    // The drop itself is not announced as a leave: b hears of the new master only, and PlayerLeft
    // follows when the seat ends.
    EXPECT_EQ(TypesFor(out, 2), std::vector<uint8_t>{wire::MasterSwitched::kType});
    room.Tick(1099, out);
    EXPECT_TRUE(room.IsFull());
    // Dropped at 100 plus 1000 ms makes 1100 the first moment the place is free. The single
    // PlayerLeft below also shows that the tick at 1099 queued nothing for b.
    room.Tick(1100, out);
    EXPECT_FALSE(room.IsFull());
    EXPECT_EQ(TypesFor(out, 2), std::vector<uint8_t>{wire::PlayerLeft::kType});
}

TEST(Room, EmptyRoomLivesForItsTimeToLive) {
    wire::RoomOptions o = Options(2);
    o.emptyRoomTtlMs = 500;
    Room room("r", "1.2", o, {});
    Outbox out;
    const int32_t a = room.Join(1, "a", "", 0, out);
    EXPECT_FALSE(room.Closable(0));
    // The time to live runs from the moment the last player leaves: 1000 + 500 = 1500.
    room.Leave(a, 1000, out);
    EXPECT_FALSE(room.Closable(1499));
    EXPECT_TRUE(room.Closable(1500));
}

}  // namespace
}  // namespace sa::rooms
