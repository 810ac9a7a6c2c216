// A burst of spawns larger than the ids a client holds (a long snake's death scatters a piece per
// part): the client reserves ids for the whole burst first, and every spawn then reaches the room.
#include <chrono>
#include <set>
#include <vector>

#include "RoomsTestHarness.h"

namespace sa::testing {
namespace {

// The service's own budgets, as it runs by default.
class ViewIdReserve : public RoomsFixture {};

TEST_F(ViewIdReserve, AThousandSpawnsReservedAheadAllReachTheRoom) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    // A master that has been busy spawning and clearing food before the long snake dies.
    std::vector<uint32_t> field;
    for (int i = 0; i < 200; ++i) field.push_back(a.client.InstantiateRoomObject("Food", {}, {}, {}));
    for (const uint32_t id : field) a.client.Destroy(id);
    ASSERT_TRUE(PumpUntil([&] { return b.seen.Count("destroy:") == field.size(); }));
    constexpr uint32_t kPieces = 1000;
    ASSERT_LT(a.client.FreeViewIds(), kPieces) << "the burst must need more ids than one grant";
    a.client.ReserveViewIds(kPieces);
    ASSERT_TRUE(PumpUntil([&] { return a.client.FreeViewIds() >= kPieces; }));
    std::set<uint32_t> ids;
    for (uint32_t i = 0; i < kPieces; ++i) ids.insert(a.client.Instantiate("Piece", {}, {}, {}));
    EXPECT_EQ(ids.size(), kPieces);
    EXPECT_EQ(ids.count(0), 0u);
    ASSERT_TRUE(PumpUntil([&] { return b.seen.Count("spawn:Piece") == kPieces; }, 5000)) << b.seen.Count("spawn:Piece");
    EXPECT_TRUE(a.seen.errors.empty()) << a.seen.errors.front();
}

// A peer flooding spawns is cut at its budget and then dropped, while an honest master's scatter of
// a thousand pieces in the same room reaches everyone whole.
TEST_F(ViewIdReserve, AFloodOfSpawnsIsBoundedAndAnHonestScatterBesideItIsNot) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    TestClient& flood = InRoom("flood");
    constexpr uint32_t kFlood = 3000;
    flood.client.ReserveViewIds(kFlood);
    ASSERT_TRUE(PumpUntil([&] { return flood.client.FreeViewIds() >= kFlood; }));
    constexpr uint32_t kPieces = 1000;
    a.client.ReserveViewIds(kPieces);
    ASSERT_TRUE(PumpUntil([&] { return a.client.FreeViewIds() >= kPieces; }));

    const auto started = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < kFlood; ++i) flood.client.Instantiate("Flood", {}, {}, {});
    flood.client.Flush();
    for (uint32_t i = 0; i < kPieces; ++i) a.client.InstantiateRoomObject("Piece", {}, {}, {});
    ASSERT_TRUE(PumpUntil([&] { return b.seen.Count("spawn:Piece") == kPieces && flood.seen.disconnected; }, 8000))
        << b.seen.Count("spawn:Piece") << " pieces; flood dropped: " << flood.seen.disconnected;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const rooms::RoomsServerOptions defaults;
    EXPECT_EQ(flood.seen.reason, "rate limit exceeded");
    EXPECT_LE(static_cast<double>(b.seen.Count("spawn:Flood")), defaults.operationBurst + defaults.operationsPerSecond * seconds + 1);
    EXPECT_LT(b.seen.Count("spawn:Flood"), kFlood);
    EXPECT_FALSE(a.seen.disconnected);
    EXPECT_TRUE(a.seen.errors.empty()) << a.seen.errors.front();
}

TEST_F(ViewIdReserve, AReservationIsBoundedByTheObjectLimit) {
    TestClient& a = InRoom("a");
    a.client.ReserveViewIds(4'000'000'000u);
    PumpFor(200);
    EXPECT_LE(a.client.FreeViewIds(), rooms::RoomLimits{}.maxObjectsPerPlayer + rooms::RoomLimits{}.viewIdBlock);
    EXPECT_GT(a.client.FreeViewIds(), 1000u);
}

}  // namespace
}  // namespace sa::testing
