// The food field: zone placement, spawning with caps and countdowns, spawn points, the orbit.
#include "../arena/MatchFixture.h"
#include "world/FoodManager.h"

namespace sa::test {
namespace {

// Leaves joining the room to the tests, since the field's behaviour before that is part of what is
// checked. FoodCount and CharCount are static and shared by every zone.
class FoodFieldOverWireTest : public MatchOverWireTest {
protected:
    // Assigns the zone templates before any frame runs, so the field has them when it starts
    // placing. GreenMeadow goes into grass1, which makes it the sixth zone.
    FoodMaster& MakeField() {
        GameObject& go = GameObject::Create("FoodMaster");
        auto& field = go.AddComponent<FoodMaster>();
        field.lava1 = Templates::Load("FoodManager/lava1");
        field.lava2 = Templates::Load("FoodManager/lava2");
        field.snow1 = Templates::Load("FoodManager/snow1");
        field.snow2 = Templates::Load("FoodManager/snow2");
        field.desert1 = Templates::Load("FoodManager/desert1");
        field.grass1 = Templates::Load("FoodManager/GreenMeadow");
        field.grass2 = Templates::Load("FoodManager/grass2");
        return field;
    }
    static int Count(const char* tag) { return static_cast<int>(GameObject::FindGameObjectsWithTag(tag).size()); }
};

// Half a second without a room must leave the field not ready; one frame after joining, the seven
// zones stand in manager. Their order matters because other code picks zones by index, and it has
// to match that of Layout.
TEST_F(FoodFieldOverWireTest, WaitsForARoomThenPlacesTheSevenZonesInOrder) {
    FoodMaster& field = MakeField();
    RunSeconds(0.5);
    EXPECT_FALSE(field.IsReady());
    JoinRoomOverWire();
    FrameLoop::RunFrame();
    ASSERT_EQ(field.manager.size(), 7u);
    const char* names[] = {"lava1", "lava2", "snow1", "snow2", "desert1", "GreenMeadow", "grass2"};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(field.manager[i]->gameObject().name(), std::string(names[i]) + "(Clone)");
        EXPECT_EQ(field.manager[i]->transform().position(), FoodMaster::Layout()[i].position);
        EXPECT_EQ(field.manager[i]->transform().parent(), &field.transform());
    }
}

// Each of the seven zones spawns one piece and one critter when it first runs. Two seconds later
// the food countdown has ended once and gives 7 + 7 = 14, while the critters' ten seconds are
// still running.
TEST_F(FoodFieldOverWireTest, TheFirstZoneFrameSpawnsSevenPiecesAndSevenCritters) {
    MakeField();
    JoinRoomOverWire();
    FrameLoop::RunFrames(3);
    EXPECT_EQ(FoodMaster::FoodCount, 7);
    EXPECT_EQ(FoodMaster::CharCount, 7);
    EXPECT_EQ(Count("Food"), 7);
    EXPECT_EQ(Count("Char"), 7);
    RunSeconds(2.0);
    EXPECT_EQ(FoodMaster::FoodCount, 14) << "seven more every two seconds";
    EXPECT_EQ(FoodMaster::CharCount, 7);
}

// The counts are shared, so the first zone fills the last place, 199 to 200, and the second then
// finds the cap reached. Both restart their countdowns at 2 and 10 seconds whether or not they
// spawned, so a full field is not tried again every frame.
TEST_F(FoodFieldOverWireTest, AtTheCapOnlyTheFirstZoneSpawnsAndBothCountdownsRestart) {
    JoinRoomOverWire();
    std::vector<FoodManager*> zones;
    for (const char* name : {"lava1", "snow1"}) {
        Ref<GameObject> zone = Network::InstantiateRoomObject(std::string("FoodManager/") + name, Vec3{0.0f}, math::Identity());
        zones.push_back(zone->GetComponent<FoodManager>());
    }
    // Set after the zones are made and before their first frame, so both zones start from these
    // counts.
    FoodMaster::FoodCount = 199;
    FoodMaster::CharCount = FoodMaster::CharMax;
    FrameLoop::RunFrame();
    EXPECT_EQ(FoodMaster::FoodCount, 200);
    EXPECT_EQ(Count("Food"), 1);
    EXPECT_EQ(Count("Char"), 0) << "the critter cap was already reached";
    for (const FoodManager* zone : zones) {
        EXPECT_FLOAT_EQ(zone->remainigTimeUntilSpawnFood, 2.0f);
        EXPECT_FLOAT_EQ(zone->remainigTimeUntilSpawnChar, 10.0f);
    }
}

// The prefab's name matches no template, so the spawn fails. Counting it anyway would hold a place
// under the cap that no eaten piece could ever give back.
TEST_F(FoodFieldOverWireTest, APieceThatCouldNotBeSpawnedIsNotCounted) {
    JoinRoomOverWire();
    Ref<GameObject> zone = Network::InstantiateRoomObject("FoodManager/lava1", Vec3{0.0f}, math::Identity());
    FoodManager* manager = zone->GetComponent<FoodManager>();
    GameObject& unknown = GameObject::Create("NoSuchFood");
    manager->foodPrefab = {Ref<GameObject>(unknown)};
    // Puts critters at their cap so that the food is the one thing this frame tries to spawn.
    FoodMaster::CharCount = FoodMaster::CharMax;
    FrameLoop::RunFrame();
    EXPECT_EQ(Count("Food"), 0);
    EXPECT_EQ(FoodMaster::FoodCount, 0) << "the field does not believe in a piece that is not there";
}

// Passing true restricts the draw to manager[5], the green zone. A point may lie up to half the
// zone's size from its centre along x and z, and takes the zone's height.
TEST_F(FoodFieldOverWireTest, SpawnPointsFallInsideTheirZoneAndGrassMeansTheGreenZone) {
    FoodMaster& field = MakeField();
    JoinRoomOverWire();
    FrameLoop::RunFrame();
    const FoodManager& green = *field.manager[5];
    const Vec3 c = green.transform().position();
    for (int i = 0; i < 200; ++i) {
        const Vec3 p = field.RandomPosition(true);
        EXPECT_LE(std::abs(p.x - c.x), green.size.x / 2.0f + 1e-4f);
        EXPECT_LE(std::abs(p.z - c.z), green.size.z / 2.0f + 1e-4f);
        EXPECT_FLOAT_EQ(p.y, c.y);
    }
    // With seven zones equally likely, 700 draws put about 100 in the first one. The limits of 50
    // and 160 are wide enough that chance alone will hardly break them.
    int inLava1 = 0;
    const Vec3 lava = field.manager[0]->transform().position();
    for (int i = 0; i < 700; ++i) {
        const Vec3 p = field.RandomPosition(false);
        if (std::abs(p.x - lava.x) <= 13.0f && std::abs(p.z - lava.z) <= 12.0f) ++inLava1;
    }
    EXPECT_GT(inLava1, 50) << "zones are drawn uniformly";
    EXPECT_LT(inLava1, 160);
}

// Both requests come from a player who is not the master, so each must be refused and logged
// without a piece appearing or the count changing.
TEST_F(FoodFieldOverWireTest, OnlyTheMasterMayAskAZoneToSpawn) {
    JoinRoomOverWire();
    Ref<GameObject> zone = Network::InstantiateRoomObject("FoodManager/lava1", Vec3{0.0f}, math::Identity());
    const NetworkView& view = *zone->GetComponent<NetworkView>();
    zone->GetComponent<FoodManager>()->SetEnabled(false);  // its own countdown stays out of the count
    WirePeer& intruder = PeerJoins("intruder");
    // Noted before the messages go out, so the wait looks for exactly two new refusals.
    const int refused = LogCount("refused: sent by intruder");
    PeerRpc(intruder, view, "CreateFood", RpcTarget::MasterClient, {});
    PeerRpc(intruder, view, "CreateFoodLogic", RpcTarget::MasterClient, {});
    EXPECT_TRUE(RunUntil([&] { return LogCount("refused: sent by intruder") == refused + 2; }));
    EXPECT_EQ(Count("Food"), 0);
    EXPECT_EQ(FoodMaster::FoodCount, 0);
}

// The component sits on a child but moves its parent. At 90 degrees per second, one second takes
// the parent from (2, 0, 0) to x = 0 at the same distance of 2.
TEST_F(FoodFieldOverWireTest, AnOrbitTurnsItsParentAQuarterCirclePerSecondAtNinety) {
    GameObject& pivot = GameObject::Create("Pivot");
    GameObject& moved = GameObject::Create("Moved");
    moved.transform().SetPosition({2.0f, 0.0f, 0.0f});
    GameObject& orbit = GameObject::Create("Orbit", moved.transform());
    auto& move = orbit.AddComponent<FoodMove>();
    move.objectToRotateAround = Ref<GameObject>(pivot);
    move.speed = 90.0f;
    RunSeconds(1.0);
    const Vec3 p = moved.transform().position();
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    // The absolute value leaves the sense of the turn open; the radius is what has to hold.
    EXPECT_NEAR(std::abs(p.z), 2.0f, 1e-3f);
}

}  // namespace
}  // namespace sa::test
