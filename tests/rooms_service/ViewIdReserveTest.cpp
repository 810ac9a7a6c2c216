// A burst of spawns larger than the ids a client holds (a long snake's death scatters a piece per
// part): the client reserves ids for the whole burst first, and every spawn then reaches the room.
#include <set>

#include "RoomsTestHarness.h"

namespace sa::testing {
namespace {

class ViewIdReserve : public RoomsFixture {
protected:
    // The burst itself is what is measured here, not the operations budget.
    void Customise(rooms::RoomsServerOptions& options) override { options.operationBurst = 4000; }
};

TEST_F(ViewIdReserve, AThousandSpawnsReservedAheadAllReachTheRoom) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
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

TEST_F(ViewIdReserve, AReservationIsBoundedByTheObjectLimit) {
    TestClient& a = InRoom("a");
    a.client.ReserveViewIds(4'000'000'000u);
    PumpFor(200);
    EXPECT_LE(a.client.FreeViewIds(), rooms::RoomLimits{}.maxObjectsPerPlayer + rooms::RoomLimits{}.viewIdBlock);
    EXPECT_GT(a.client.FreeViewIds(), 1000u);
}

}  // namespace
}  // namespace sa::testing
