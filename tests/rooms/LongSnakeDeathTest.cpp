// A very long snake dies on the real snake-arena-server: this test's client is the master whose
// snake of a thousand parts dies, a game process shares its room, and that game finds every part as
// a piece on its floor (the ids and the service's budgets hold for the whole scatter).
#include "../arena/MatchFixture.h"
#include "ServerMatch.h"

namespace sa::test {
namespace {

constexpr const char* kAppId = "long-snake-death-test";

class LongSnakeDeathOverWireTest : public MatchOverWireTest {
protected:
    static void Touch(SnakeHead& head, GameObject& other) { head.OnTriggerEnter(*other.GetComponent<Collider>()); }
};

TEST_F(LongSnakeDeathOverWireTest, AThousandPartDeathLeavesAThousandPiecesInTheOtherGame) {
    RealServer real(kAppId);
    ASSERT_FALSE(real.address.empty());
    ConfigureRooms(kLocalUser, real.address, kAppId);
    JoinRoomOverWire();
    ASSERT_TRUE(Network::IsMasterClient());
    GameManager& gm = MakeGameManager();
    MakeFieldCount();
    constexpr std::size_t kParts = 1000;
    Snake self = MakeSnake(gm, 1, static_cast<int>(kParts), Vec3{-30.0f, 0.0f, -30.0f});

    HeadlessGame::Options o;
    o.seconds = 9.0;
    o.autopilot = false;
    HeadlessGame other(real.address, kAppId, o);
    ASSERT_TRUE(RunUntilReal([] { return Network::PlayerList().size() == 2u; }, 20000)) << "the other game came in";
    RunUntilReal([] { return false; }, 1000);  // it builds the match
    ASSERT_EQ(self.body->BodyParts.size(), kParts);
    ASSERT_LT(Network::FreeViewIds(), kParts) << "the scatter must need more ids than this client holds";

    // Laid out as a long snake lies, coiled over a patch of the arena rather than piled on one spot.
    for (std::size_t i = 0; i < kParts; ++i)
        self.body->BodyParts[i]->SetPosition(Vec3{-40.0f + 0.4f * static_cast<float>(i % 50), 0.0f,
                                                  -40.0f + 1.0f * static_cast<float>(i / 50)});
    Touch(*self.head, MakeTouchable("Obstacle"));
    ASSERT_TRUE(RunUntilReal([&] { return gm.gamePhase == "LosePhase"; }, 10000)) << "the match never ended here";
    EXPECT_EQ(LogCount("found no view id"), 0);
    ASSERT_TRUE(RunUntilReal([&] { return other.Finished(); }, 30000));
    const nlohmann::json report = other.Finish();
    ASSERT_TRUE(report.value("joined", false)) << report.dump();
    EXPECT_EQ(report["snake_pieces_max"], kParts) << report.dump();
}

}  // namespace
}  // namespace sa::test
