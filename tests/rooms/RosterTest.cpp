// The roster and the room entry: bot fill by the service-wide player count, bot details, the
// replacement rule, sharing with newcomers, and getting into a room.
#include "../arena/MatchFixture.h"
#include "arena/RankingPanel.h"
#include "rooms/ConnectAndJoinRandom.h"
#include "rooms/GameMultiplayer.h"

namespace sa::test {
namespace {

// The offline room with a service-wide player count of our choosing.
class CountedRoom final : public OfflineMatchNet {
public:
    explicit CountedRoom(int n) : _n(n) {}
    int CountOfPlayersInRooms() const override { return _n; }

private:
    int _n;
};

class RosterTest : public MatchTest {
protected:
    void MakeWorld(const int playersInRooms) {
        MatchNet::Use(std::make_unique<CountedRoom>(playersInRooms));
        MakeGameManager();
        GameObject& field = GameObject::Create("FoodMaster");
        auto& fm = field.AddComponent<FoodMaster>();
        fm.lava1 = Templates::Load("FoodManager/lava1");
        fm.grass1 = Templates::Load("FoodManager/GreenMeadow");
        GameObject& board = GameObject::Create("Ranking");
        board.AddComponent<RankingPanel>();
        roster = &GameObject::Create("Network").AddComponent<GameMultiplayer>();
    }
    std::vector<int> BotIds() const {
        std::vector<int> ids;
        for (const Ref<BotSnake>& b : roster->bots)
            if (b && b->Info()) ids.push_back(b->Info()->id);
        return ids;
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

TEST_F(RosterTest, TheMasterFillsTheMatchOneBotPerFrame) {
    // A service report of 0 that has not caught up with this room counts the room's one player.
    const FillCase cases[] = {{0, 14}, {1, 14}, {14, 1}, {15, 0}, {40, 0}};
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.playersInRooms);
        Engine::Reset();
        MatchNet::Reset();
        Time::UseFixedStep(1.0 / 60.0);
        ArenaContent::RegisterTemplates();
        MakeWorld(c.playersInRooms);
        JoinOfflineRoom();
        FrameLoop::RunFrames(3);
        const std::size_t early = roster->bots.size();
        FrameLoop::RunFrames(20);
        ASSERT_EQ(static_cast<int>(roster->bots.size()), c.bots);
        if (c.bots > 3) {
            EXPECT_LT(early, roster->bots.size()) << "one bot per frame";
        }
        for (int i = 0; i < c.bots; ++i) EXPECT_EQ(BotIds()[static_cast<std::size_t>(i)], 255 - i);
        EXPECT_EQ(static_cast<int>(RankingPanel::Instance->players.size()), c.bots + 1);
    }
}

TEST_F(RosterTest, BotsStartWithFifteenToTwentyNineDetailsAndThreeDigitNames) {
    MakeWorld(1);
    JoinOfflineRoom();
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

TEST_F(RosterTest, AReplacementTakesItsIdFromTheBotsLeft) {
    MakeWorld(12);  // three bots: 255, 254, 253
    JoinOfflineRoom();
    FrameLoop::RunFrames(10);
    ASSERT_EQ(BotIds(), (std::vector<int>{255, 254, 253}));
    roster->RemoveBot(*roster->bots[0]);
    EXPECT_EQ(BotIds(), (std::vector<int>{254, 253, 253}));
    const auto& board = RankingPanel::Instance->players;
    EXPECT_EQ(std::count_if(board.begin(), board.end(), [](const auto& e) { return e.id == "bot_255"; }), 0);
    EXPECT_EQ(std::count_if(board.begin(), board.end(), [](const auto& e) { return e.id == "bot_253"; }), 2);
}

TEST_F(RosterTest, ABotMeetingManyPartsOfAnotherBotAsksForOneReplacement) {
    MakeWorld(13);  // two bots
    JoinOfflineRoom();
    FrameLoop::RunFrames(30);
    ASSERT_EQ(roster->bots.size(), 2u);
    BotSnake& a = *roster->bots[0];
    BotSnake& b = *roster->bots[1];
    auto* head = a.head->GetComponent<EnemySnakeHead>();
    for (std::size_t i = 1; i < 6; ++i) head->OnTriggerEnter(*b.BodyParts[i]->GetComponent<Collider>());
    EXPECT_EQ(roster->BotsCreated(), 3);
    EXPECT_EQ(BotIds(), (std::vector<int>{254, 254}));
}

TEST_F(RosterTest, ARegistrationPerUserIdAndTheNonMasterAddsNoBots) {
    MakeWorld(0);
    roster->RegisterSnake("u1", nullptr, {});
    GameObject& other = GameObject::Create("Controller");
    other.AddComponent<NetView>();
    auto& control = other.AddComponent<PlayerControl>();
    control.SetEnabled(false);
    roster->RegisterSnake("u1", &control, {});
    EXPECT_EQ(roster->players.size(), 1u);
    EXPECT_FALSE(roster->players.at("u1"));
    FrameLoop::RunFrames(10);  // never in a room: keeps waiting
    EXPECT_TRUE(roster->bots.empty());
}

TEST_F(RosterTest, TheRoomEntryJoinsOrCreatesAndAnnouncesTheRoomWithTheStoredName) {
    SettingsStore::SetString("display_name", "Ann");
    GameObject& go = GameObject::Create("Network");
    auto& entry = go.AddComponent<ConnectAndJoinRandom>();
    std::string nick = "-", room = "-";
    int disconnects = 0;
    entry.OnJoinedRoomEvent = [&](const std::string& n, const std::string& r) { nick = n, room = r; };
    entry.OnDisconnectedEvent = [&] { ++disconnects; };
    FrameLoop::RunFrame();
    EXPECT_TRUE(MatchNet::InRoom());
    EXPECT_EQ(nick, "Ann");
    EXPECT_EQ(room, "offline");
    EXPECT_EQ(MatchNet::LocalPlayer().nickName, "Ann");
    EXPECT_GE(LogCount("### OnJoinedRoom ### Room name: offline ###"), 1);
    MatchNet::Backend().Disconnect();
    EXPECT_EQ(disconnects, 1);
}

}  // namespace
}  // namespace sa::test
