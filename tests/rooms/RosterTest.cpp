// The roster and the room entry: bot fill by the service-wide player count, bot details, the
// replacement rule, sharing with newcomers, and getting into a room.
#include "../arena/MatchFixture.h"
#include "arena/RankingPanel.h"
#include "rooms/ConnectAndJoinRandom.h"
#include "rooms/GameMultiplayer.h"

namespace sa::test {
namespace {

class RosterOverWireTest : public MatchOverWireTest {
protected:
    // The food field, the board and the roster; with fill false the roster adds no bots by itself.
    void MakeWorld(const bool fill = true) {
        MakeGameManager();
        GameObject& field = GameObject::Create("FoodMaster");
        auto& fm = field.AddComponent<FoodMaster>();
        fm.lava1 = Templates::Load("FoodManager/lava1");
        fm.grass1 = Templates::Load("FoodManager/GreenMeadow");
        GameObject& board = GameObject::Create("Ranking");
        board.AddComponent<RankingPanel>();
        roster = &GameObject::Create("Network").AddComponent<GameMultiplayer>();
        roster->SetEnabled(fill);
    }
    // In the room with the food field ready.
    void JoinWithField(const bool fill) {
        JoinRoomOverWire();
        MakeWorld(fill);
        ASSERT_TRUE(RunUntil([] { return FoodMaster::Instance && FoodMaster::Instance->IsReady(); }));
    }
    std::vector<int> BotIds() const {
        std::vector<int> ids;
        for (const Ref<BotSnake>& b : roster->bots)
            if (b && b->Info()) ids.push_back(b->Info()->id);
        return ids;
    }
    static int Rows(const std::string& key) {
        const auto& board = RankingPanel::Instance->players;
        return static_cast<int>(std::count_if(board.begin(), board.end(), [&](const auto& e) { return e.id == key; }));
    }
    GameMultiplayer* roster = nullptr;
};

struct FillCase {
    int playersInRooms;
    int bots;
};

TEST(BotFill, FifteenLessThePlayersInRoomsAndNoneAboveFourteen) {
    const FillCase cases[] = {{0, 15}, {1, 14}, {14, 1}, {15, 0}, {40, 0}};
    for (const FillCase& c : cases) EXPECT_EQ(GameMultiplayer::BotsFor(c.playersInRooms), c.bots) << c.playersInRooms;
}

// The service-wide count comes from the rooms service: the other players sit in rooms of their own.
class RosterFillOverWireTest : public RosterOverWireTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(RosterFillOverWireTest, TheMasterFillsTheMatchOneBotPerFrame) {
    const FillCase c = GetParam();
    for (int i = 1; i < c.playersInRooms; ++i) PeerJoins(fmt::format("elsewhere-{}", i), "", true);
    JoinRoomOverWire();
    ASSERT_TRUE(RunUntil([&] { return Network::CountOfPlayersInRooms() == c.playersInRooms; }));
    MakeWorld();
    ASSERT_TRUE(RunUntil([] { return FoodMaster::Instance && FoodMaster::Instance->IsReady(); }));
    FrameLoop::RunFrames(2);
    const std::size_t early = roster->bots.size();
    FrameLoop::RunFrames(20);
    ASSERT_EQ(static_cast<int>(roster->bots.size()), c.bots);
    if (c.bots > 3) {
        EXPECT_LT(early, roster->bots.size()) << "one bot per frame";
    }
    for (int i = 0; i < c.bots; ++i) EXPECT_EQ(BotIds()[static_cast<std::size_t>(i)], 255 - i);
    EXPECT_EQ(static_cast<int>(RankingPanel::Instance->players.size()), c.bots) << "a board made in the room: bots only";
}

INSTANTIATE_TEST_SUITE_P(PlayersInRooms, RosterFillOverWireTest,
                         ::testing::Values(FillCase{1, 14}, FillCase{3, 12}, FillCase{14, 1}, FillCase{15, 0}));

TEST_F(RosterOverWireTest, BotsStartWithFifteenToTwentyNineDetailsAndThreeDigitNames) {
    JoinWithField(true);
    FrameLoop::RunFrames(20);
    ASSERT_EQ(roster->bots.size(), 14u);
    for (const Ref<BotSnake>& b : roster->bots) {
        const PlayerInfo& info = *b->Info();
        EXPECT_GE(info.length, 15);
        EXPECT_LE(info.length, 29);
        EXPECT_EQ(info.score, info.length - 15);
        EXPECT_LT(info.skinId, 30);
        ASSERT_EQ(info.nickName.size(), 7u);
        EXPECT_EQ(info.nickName.substr(0, 4), "Bot-");
        EXPECT_LE(std::stoi(info.nickName.substr(4)), 998);
    }
    WallClock::Set(1798020000000);  // millisecond part 0
    EXPECT_EQ(GameMultiplayer::BotName(), "Bot-000");
    WallClock::Follow();
}

TEST_F(RosterOverWireTest, AReplacementTakesTheHighestIdNoBotHolds) {
    JoinWithField(false);
    for (const int id : {255, 254, 253}) roster->CreateBot(static_cast<std::uint8_t>(id));
    FrameLoop::RunFrames(3);
    roster->RemoveBot(*roster->bots[0]);
    EXPECT_EQ(BotIds(), (std::vector<int>{254, 253, 255})) << "255 was free again";
    // A bot that died on an obstacle is not removed: its row stays, and so does its id.
    roster->bots[0]->KillSnake();
    FrameLoop::RunFrame();
    roster->RemoveBot(*roster->bots[1]);  // 253
    EXPECT_EQ(roster->bots.back()->Info()->id, 253);
    for (const char* key : {"bot_253", "bot_254", "bot_255"}) EXPECT_EQ(Rows(key), 1) << key;
}

TEST_F(RosterOverWireTest, ABotMeetingManyPartsOfAnotherBotAsksForOneReplacement) {
    JoinWithField(false);
    roster->CreateBot(255);
    roster->CreateBot(254);
    ASSERT_TRUE(RunUntil([&] { return roster->bots[1]->IsBuilt(); }));
    BotSnake& a = *roster->bots[0];
    BotSnake& b = *roster->bots[1];
    auto* head = a.head->GetComponent<EnemySnakeHead>();
    for (std::size_t i = 1; i < 6; ++i) head->OnTriggerEnter(*b.BodyParts[i]->GetComponent<Collider>());
    EXPECT_EQ(roster->BotsCreated(), 3);
    EXPECT_EQ(BotIds(), (std::vector<int>{254, 255}));
}

TEST_F(RosterOverWireTest, ARegistrationPerUserIdAndTheNonMasterAddsNoBots) {
    MakeWorld();
    roster->RegisterSnake("u1", nullptr, {});
    GameObject& other = GameObject::Create("Controller");
    other.AddComponent<NetworkView>();
    auto& control = other.AddComponent<PlayerControl>();
    control.SetEnabled(false);
    roster->RegisterSnake("u1", &control, {});
    EXPECT_EQ(roster->players.size(), 1u);
    EXPECT_FALSE(roster->players.at("u1"));
    FrameLoop::RunFrames(10);  // never in a room: keeps waiting
    EXPECT_TRUE(roster->bots.empty());
}

TEST_F(RosterOverWireTest, TheRoomEntryJoinsOrCreatesAndAnnouncesTheRoomWithTheStoredName) {
    SettingsStore::SetString("display_name", "Ann");
    // The board hears the room first: the name must already be on the room's player list then.
    GameObject& board = GameObject::Create("Ranking");
    board.AddComponent<RankingPanel>();
    GameObject& go = GameObject::Create("Network");
    auto& entry = go.AddComponent<ConnectAndJoinRandom>();
    std::string nick = "-", room = "-";
    int disconnects = 0;
    entry.OnJoinedRoomEvent = [&](const std::string& n, const std::string& r) { nick = n, room = r; };
    entry.OnDisconnectedEvent = [&] { ++disconnects; };
    ASSERT_TRUE(RunUntil([&] { return nick != "-"; }));
    EXPECT_TRUE(Network::InRoom());
    EXPECT_EQ(nick, "Ann");
    ASSERT_TRUE(Network::CurrentRoom());
    EXPECT_EQ(room, Network::CurrentRoom()->name);
    EXPECT_EQ(Network::LocalPlayer().nickName, "Ann");
    EXPECT_GE(LogCount("### OnJoinedRoom ### Room name: " + room + " ###"), 1);
    ASSERT_EQ(RankingPanel::Instance->players.size(), 1u);
    EXPECT_EQ(RankingPanel::Instance->players[0].name, "Ann") << "the display name, not the user id";
    // Another player sees the name from its first notice too.
    WirePeer& peer = PeerJoins("u2");
    bool named = false;
    for (const NetPlayer& p : peer.link->PlayerList()) named = named || (p.userId == kLocalUser && p.nickName == "Ann");
    EXPECT_TRUE(named);
    Network::Disconnect();
    EXPECT_TRUE(RunUntil([&] { return disconnects == 1; }));
}

}  // namespace
}  // namespace sa::test
