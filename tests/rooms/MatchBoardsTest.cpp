// Three headless games in one room of the real snake-arena-server for a minute of play with bot
// replacements, then a still moment: every board lists the same bots with the same scores, and every
// human under the display name the player chose.
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "ServerMatch.h"

namespace sa::test {
namespace {

constexpr const char* kAppId = "match-boards-test";

std::map<std::string, std::pair<std::string, int>> BotRows(const nlohmann::json& report) {
    std::map<std::string, std::pair<std::string, int>> rows;
    for (const auto& e : report["ranking_held"]) {
        const std::string id = e["id"];
        if (id.rfind("bot_", 0) == 0) rows[id] = {e["name"], e["score"]};
    }
    return rows;
}

std::multiset<std::string> HumanNames(const nlohmann::json& report) {
    std::multiset<std::string> names;
    for (const auto& e : report["ranking_held"])
        if (std::string(e["id"]).rfind("bot_", 0) != 0) names.insert(e["name"]);
    return names;
}

TEST(MatchBoardsOnTheServer, AfterAMinuteOfReplacementsEveryBoardListsTheSameBotsAndEveryHumansName) {
    RealServer server(kAppId);
    ASSERT_FALSE(server.address.empty());
    // Names of one to four bytes per character, as players type them.
    const std::vector<std::string> names{"Zoë", "Łukasz 🐍", "美咲"};
    // The first game makes the room and is its master; the others join. Each plays until about the
    // same moment, then all stand still together while the last messages arrive; each notes its
    // board half-way through the stillness, before the first game leaves.
    constexpr double kPlay = 60.0, kHold = 5.0, kStagger = 1.5;
    std::vector<std::unique_ptr<HeadlessGame>> games;
    for (std::size_t i = 0; i < names.size(); ++i) {
        HeadlessGame::Options o;
        o.seconds = kPlay - kStagger * static_cast<double>(i);
        o.hold = kHold;
        o.seed = 11 + static_cast<int>(i);
        o.name = names[i];
        games.push_back(std::make_unique<HeadlessGame>(server.address, kAppId, o));
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(kStagger * 1000)));
    }
    std::vector<nlohmann::json> reports;
    for (auto& g : games) reports.push_back(g->Finish());
    ASSERT_EQ(reports.size(), 3u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        ASSERT_TRUE(reports[i].contains("ranking_held")) << i;
        ASSERT_FALSE(reports[i]["local"]["died"].get<bool>()) << "game " << i << " died: its board left the room";
    }
    EXPECT_TRUE(reports[0]["master"].get<bool>());
    EXPECT_GT(reports[0]["bots"].get<int>(), 12) << "the master replaced bots during the minute";
    const auto master = BotRows(reports[0]);
    EXPECT_FALSE(master.empty());
    for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_EQ(BotRows(reports[i]), master) << "game " << i;
    const std::multiset<std::string> everyone(names.begin(), names.end());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(HumanNames(reports[i]), everyone) << "game " << i << ": " << reports[i]["ranking_held"].dump();
    }
}

}  // namespace
}  // namespace sa::test
