// The ranking snapshot crosses the real snake-arena-server in pieces cut between characters: this
// test's client is the master with a board of names full of 2-, 3- and 4-byte characters, placed so
// a character straddles every piece boundary; a game process joins and shows the very same board.
#include "../arena/MatchFixture.h"
#include "ServerMatch.h"
#include "arena/RankingPanel.h"
#include "net/wire/LongText.h"

namespace sa::test {
namespace {

constexpr const char* kAppId = "ranking-snapshot-test";

bool IsContinuation(const char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

class RankingSnapshotOverWireTest : public MatchOverWireTest {
protected:
    // Fourteen entries (the joiner's own makes fifteen) with names of many-byte characters, shifted
    // by ASCII padding until every piece boundary of the export falls inside a character.
    static std::vector<RankingPanel::PlayerRankItem> Board(RankingPanel& board) {
        const std::string body = "ëŁ美咲🐍ñ漢🎉ß字😀é";  // 2-, 3- and 4-byte characters
        std::vector<int> pad(14, 0);
        for (int attempt = 0; attempt < 400; ++attempt) {
            board.players.clear();
            for (int k = 0; k < 14; ++k)
                board.players.push_back({fmt::format("human-{}", k),
                                         std::string(static_cast<std::size_t>(pad[static_cast<std::size_t>(k)]), 'x') +
                                             fmt::format("{:02d}", k) + body,
                                         100 - k});
            board.players.push_back({"last", "the joiner", 0});  // where the joiner's own entry will be
            const std::string json = board.Export();
            const std::size_t lastAt = json.find("\"last\"");
            int shift = -1;
            for (std::size_t cut = PlayerControl::kSnapshotPiece; cut < lastAt && shift < 0; cut += PlayerControl::kSnapshotPiece) {
                if (IsContinuation(json[cut])) continue;
                // Pad the entry whose name begins last before the cut.
                for (int k = 13; k >= 0 && shift < 0; --k) {
                    const std::size_t at = json.find('"' + board.players[static_cast<std::size_t>(k)].name + '"');
                    if (at != std::string::npos && at < cut) shift = k;
                }
            }
            board.players.pop_back();
            if (shift < 0) return board.players;
            pad[static_cast<std::size_t>(shift)] += 1;
        }
        ADD_FAILURE() << "no padding places a character on every cut";
        return board.players;
    }
};

TEST_F(RankingSnapshotOverWireTest, ManyByteNamesOnEveryCutReachAnotherGameIntact) {
    RealServer real(kAppId);
    ASSERT_FALSE(real.address.empty());
    ConfigureRooms(kLocalUser, real.address, kAppId);
    GameObject::Create("Ranking").AddComponent<RankingPanel>();
    JoinRoomOverWire();
    ASSERT_TRUE(Network::IsMasterClient());
    RankingPanel& board = *RankingPanel::Instance;
    Board(board);
    const std::string json = board.Export();
    ASSERT_NE(json.find("🐍"), std::string::npos) << "the export keeps the characters as UTF-8";
    const auto pieces = wire::SplitLongText(json, PlayerControl::kSnapshotPiece);
    ASSERT_TRUE(pieces);
    ASSERT_GE(pieces->size(), 2u);

    HeadlessGame::Options o;
    o.seconds = 6.0;
    o.autopilot = false;
    o.name = "Zoë";
    HeadlessGame joiner(real.address, kAppId, o);
    ASSERT_TRUE(RunUntilReal([&] { return board.players.size() == 15u; }, 20000)) << "the joiner came in";
    const std::vector<RankingPanel::PlayerRankItem> shown = board.players;  // what the snapshot carried
    EXPECT_EQ(shown.back().name, "Zoë") << "the joiner's entry, under its display name";
    ASSERT_TRUE(RunUntilReal([&] { return joiner.Finished(); }, 30000));
    const nlohmann::json report = joiner.Finish();
    EXPECT_TRUE(Network::InRoom()) << "the master was not dropped";
    EXPECT_TRUE(Network::IsMasterClient());
    ASSERT_TRUE(report.contains("ranking"));
    ASSERT_EQ(report["ranking"].size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(report["ranking"][i]["id"], shown[i].id) << i;
        EXPECT_EQ(report["ranking"][i]["name"], shown[i].name) << i;
        EXPECT_EQ(report["ranking"][i]["score"], shown[i].score) << i;
    }
}

}  // namespace
}  // namespace sa::test
