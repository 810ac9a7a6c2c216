// The ranking board: order, rows, the local player's marker, snapshots and room notices.
#include "MatchFixture.h"
#include "arena/RankingPanel.h"
#include "platform/json.h"
#include "profile/PlayerInfo.h"

namespace sa::test {
namespace {

// Checks the ranking board from both sides: first on the client that created the room, fed mostly
// by direct calls, and further down on a client that is not the master, fed by messages from other
// players. Entries stand with the highest score first; the first ten fill the text rows, and the
// marker sits on the local player's row or hides. This fixture wires rows and marker to the board
// before it joins a room, so each test starts with the local player listed at score 0.
class RankingPanelOverWireTest : public MatchOverWireTest {
protected:
    void SetUp() override {
        MatchOverWireTest::SetUp();
        GameObject& root = GameObject::Create("Ranking");
        root.AddComponent<RectTransform>();
        GameObject& marker = GameObject::Create("Me", root.transform());
        marker.AddComponent<RectTransform>();
        auto& me = marker.AddComponent<Image>();
        for (int r = 0; r < 10; ++r) {
            rows.push_back({Ref<Text>(GameObject::Create("Name", root.transform()).AddComponent<Text>()),
                            Ref<Text>(GameObject::Create("Score", root.transform()).AddComponent<Text>())});
        }
        board = &root.AddComponent<RankingPanel>();
        board->playerRanks = rows;
        board->me = Ref<Image>(me);
        board->Group = Ref<CanvasGroup>(root.AddComponent<CanvasGroup>());
        JoinRoomOverWire();  // the board lists the local player ("local")
    }
    Vec2 MarkerPosition() const { return board->me->rectTransform()->anchoredPosition(); }
    bool MarkerShown() const { return board->me->gameObject().activeSelf(); }
    // The name carries the id after a dash, while the board keys the same bot with an underscore,
    // for instance bot_253.
    static PlayerInfo Bot(std::uint8_t id, std::uint8_t score) { return {id, 0, "Bot-" + std::to_string(id), score, 15}; }

    std::vector<RankingPanel::RankingItem> rows;
    RankingPanel* board = nullptr;
};

TEST_F(RankingPanelOverWireTest, JoiningListsTheRoomAndTheMarkerSitsOnTheLocalRow) {
    ASSERT_EQ(board->players.size(), 1u);
    EXPECT_EQ(board->players[0].id, "local");
    EXPECT_EQ(board->players[0].name, "local") << "an empty nickname is listed under the user id";
    EXPECT_TRUE(MarkerShown());
    EXPECT_EQ(MarkerPosition(), (Vec2{0.0f, 550.0f}));
    // Ids 255, 254 and 253 get scores 10, 11 and 12, so the last one added leads and the local
    // player with 0 drops to the fourth row, index 3.
    for (std::uint8_t i = 0; i < 3; ++i) board->AddBot(Bot(static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(10 + i)));
    EXPECT_EQ(MarkerPosition(), (Vec2{0.0f, 226.0f})) << "row 3: 550 - 3 x 108";
    EXPECT_EQ(rows[0].PlayerName->text(), "Bot-253");
    EXPECT_EQ(rows[0].PlayerScore->text(), "12");
    EXPECT_EQ(rows[4].PlayerName->text(), "");
}

TEST_F(RankingPanelOverWireTest, TenRowsShowTheTopTenAndALocalPlayerBelowHasNoMarker) {
    // Scores 1 to 11 and the local 0 make twelve entries; the rows show 11 down to 2, which leaves
    // the last two without a row.
    for (std::uint8_t i = 0; i < 11; ++i) board->AddBot(Bot(static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(1 + i)));
    ASSERT_EQ(board->players.size(), 12u);
    EXPECT_FALSE(MarkerShown());
    for (int r = 0; r < 10; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r)].PlayerScore->text(), std::to_string(11 - r));
    // The number is added to the score: 0 + 30 passes the best bot's 11 and brings the marker back
    // on the top row.
    board->UpdateScore("local", 30);
    EXPECT_TRUE(MarkerShown());
    EXPECT_EQ(MarkerPosition(), (Vec2{0.0f, 550.0f}));
}

TEST_F(RankingPanelOverWireTest, UnknownIdsChangeNothingAndRemovingTakesTheFirstMatch) {
    board->AddBot(Bot(253, 4));
    board->AddBot(Bot(253, 9));
    const auto before = board->players;
    board->UpdateScore("bot_1", 5);
    EXPECT_EQ(board->players, before);
    board->RemoveBot(Bot(7, 0));
    EXPECT_EQ(board->players, before);
    board->UpdateScore("bot_253", 1);  // the first entry with that key, the higher one
    EXPECT_EQ(board->players[0].score, 10);
    // Removal goes by id and not by score: the leading entry with 10 goes although the bot passed
    // in has 0, and the one with 4 stays.
    board->RemoveBot(Bot(253, 0));
    ASSERT_EQ(board->players.size(), 2u);
    EXPECT_EQ(board->players[0].score, 4);
}

TEST_F(RankingPanelOverWireTest, SnapshotsRoundTripInOrderAndAnEmptyOneEmptiesTheBoard) {
    board->AddBot(Bot(255, 3));
    const std::string json = board->Export();
    EXPECT_NE(json.find("\"items\""), std::string::npos);
    EXPECT_LT(json.find("\"id\""), json.find("\"name\""));
    EXPECT_LT(json.find("\"name\""), json.find("\"score\""));
    EXPECT_NE(json.find('\n'), std::string::npos) << "written indented";
    const auto exported = board->players;
    // Emptied by hand so that what is compared next can only have come from the JSON.
    board->players.clear();
    board->SortFromSnapshot(json);
    EXPECT_EQ(board->players, exported);
    board->SortFromSnapshot("{\"items\":[]}");
    EXPECT_TRUE(board->players.empty());
    EXPECT_FALSE(MarkerShown());
    EXPECT_EQ(rows[0].PlayerName->text(), "");
}

TEST_F(RankingPanelOverWireTest, NamesAreShownAsTypedAndTheToggleDimsTheBoard) {
    board->AddBot({200, 0, "<color=red>x</color>", 50, 15});
    EXPECT_TRUE(rows[0].PlayerName->IsPlain());
    EXPECT_EQ(rows[0].PlayerName->VisibleText(), "<color=red>x</color>");
    board->OnToggerShow();
    EXPECT_FLOAT_EQ(board->Group->alpha, 0.5f);
    board->OnToggerShow();
    EXPECT_FLOAT_EQ(board->Group->alpha, 1.0f);
}

TEST_F(RankingPanelOverWireTest, PlayersEnteringAndLeavingAddAndRemoveTheirEntries) {
    // The reference stays valid when the next peer joins: the fixture's list may move its
    // pointers, but not the peers they own.
    WirePeer& u2 = PeerJoins("u2");
    PeerJoins("u3", "Ann");
    ASSERT_TRUE(RunUntil([&] { return board->players.size() == 3u; }));
    EXPECT_EQ(board->players[1].name, "u2");
    EXPECT_EQ(board->players[2].name, "Ann");
    u2.link->LeaveRoom();
    ASSERT_TRUE(RunUntil([&] { return board->players.size() == 2u; }));
    EXPECT_EQ(board->players[1].id, "u3");
}

// The board on a client that is not the master: the master's snapshots bring the bots, and each human
// scores its snake's length past the start, as that player's own messages grew it here. A snapshot
// the master sent before a meal reached it never takes that meal back.
class RankingFromTheMasterOverWireTest : public MatchOverWireTest {
protected:
    void SetUp() override {
        MatchOverWireTest::SetUp();
        board = &GameObject::Create("Ranking").AddComponent<RankingPanel>();
        master = &PeerJoins("boss");  // creates the room: the master
        JoinRoomOverWire();
        ASSERT_FALSE(Network::IsMasterClient());
    }
    // An id that is not listed gives -1, which a wait can tell from a listed player with score 0.
    int ScoreOf(const std::string& id) const {
        for (const auto& p : board->players)
            if (p.id == id) return p.score;
        return -1;
    }
    // One meal of a controller's snake, sent by its owner.
    void Eat(WirePeer& owner, const PlayerControl& control) {
        const NetworkView& view = *control.networkView();
        // The sender has to own the controller: the service refuses a call to all from a player
        // who is neither the owner nor the master.
        PeerRpc(owner, view, "OnEatFood", RpcTarget::All, {static_cast<std::int32_t>(view.ViewID()), std::int32_t{0}});
    }
    void Snapshot(const std::string& json) {
        // The message travels on the view of the other player's controller, so a test must set
        // theirs before its first snapshot.
        PeerRpc(*master, *theirs->networkView(), "ResponseUpdateRanking", RpcTarget::Others, {json});
    }

    RankingPanel* board = nullptr;
    WirePeer* master = nullptr;
    PlayerControl* theirs = nullptr;
};

TEST_F(RankingFromTheMasterOverWireTest, ASnapshotOlderThanAMealNeverTakesItBack) {
    theirs = &SpawnController(false);  // u2's
    WirePeer& u2 = Other();
    // Gives the snake its start length, against which the score is measured: three meals later the
    // length is kStartLength + 3 and the score 3.
    PeerRpc(u2, *theirs->networkView(), "RegisterSnake", RpcTarget::All,
            {JsonUtility::ToJson(PlayerControl::PlayerData{0, PlayerControl::kStartLength, "Ann"})});
    for (int i = 0; i < 3; ++i) Eat(u2, *theirs);
    // Meals and snapshots come from different peers, so the test waits for the meals to land
    // before the outdated snapshot goes out.
    ASSERT_TRUE(RunUntil([&] { return theirs->Data() && theirs->Data()->length == PlayerControl::kStartLength + 3; }));
    EXPECT_EQ(ScoreOf("u2"), 3);
    // The master counted one meal of u2 when it sent this; its bot is new here.
    Snapshot(R"({"items":[{"id":"bot_9","name":"Bot-009","score":7},{"id":"u2","name":"u2","score":1},)"
             R"({"id":"boss","name":"boss","score":0},{"id":"local","name":"local","score":0}]})");
    // The bot's score shows that the snapshot has been applied; only then does an unchanged 3 for
    // u2 prove anything.
    ASSERT_TRUE(RunUntil([&] { return ScoreOf("bot_9") == 7; }));
    EXPECT_EQ(ScoreOf("u2"), 3) << "the snapshot took back meals it had not heard of";
    // Later meals count once each, whatever the snapshots say meanwhile.
    Eat(u2, *theirs);
    // This time the snapshot claims more than u2 has eaten; its 9 must count as little as the 1
    // did, leaving 3 + 1 = 4.
    Snapshot(R"({"items":[{"id":"bot_9","name":"Bot-009","score":8},{"id":"u2","name":"u2","score":9},)"
             R"({"id":"boss","name":"boss","score":0},{"id":"local","name":"local","score":0}]})");
    ASSERT_TRUE(RunUntil([&] { return ScoreOf("bot_9") == 8; }));
    EXPECT_EQ(ScoreOf("u2"), 4);
    EXPECT_EQ(theirs->Data()->length, PlayerControl::kStartLength + 4);
}

}  // namespace
}  // namespace sa::test
