// Matches between real game processes on the real server, each behind its own simulated link:
// what a lossy, slow link or a broken connection does to what the players see of each other.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "NetsimArena.h"

namespace sa::test {
namespace {

using namespace std::chrono_literals;

// 100 +- 20 ms one way: the relay adds a uniform jitter on top of its base delay.
netsim::LinkProfile Slow(const double loss) { return {.delayMs = 80, .jitterMs = 40, .loss = loss}; }

// --- Reading the headless reports ------------------------------------------------------------

std::string OwnId(const nlohmann::json& report) {
    for (const auto& s : report.value("snakes", nlohmann::json::array()))
        if (s.value("mine", false)) return s.value("owner", std::string());
    return {};
}

std::optional<nlohmann::json> SnakeOf(const nlohmann::json& report, const std::string& owner,
                                      const char* which = "snakes") {
    for (const auto& s : report.value(which, nlohmann::json::array()))
        if (s.value("owner", std::string()) == owner) return s;
    return std::nullopt;
}

std::optional<int> ScoreOf(const nlohmann::json& report, const std::string& id) {
    for (const auto& e : report.value("ranking", nlohmann::json::array()))
        if (e.value("id", std::string()) == id) return e.value("score", 0);
    return std::nullopt;
}

int OthersSeen(const nlohmann::json& report, const char* which = "snakes") {
    int n = 0;
    for (const auto& s : report.value(which, nlohmann::json::array()))
        if (!s.value("mine", false)) ++n;
    return n;
}

// Still playing in a room at the end: its own snake there and the field sampled in the room.
bool InTheMatch(const nlohmann::json& report) {
    const std::string id = OwnId(report);
    return !id.empty() && SnakeOf(report, id).has_value() && report.value("food", 0) > 0;
}

// One client's run, as its report tells it.
struct ClientRun {
    nlohmann::json report;
};

// What `observer` holds of `subject` once both have stopped (a still match on both, the network
// still delivering): its snake at exactly the length its owner has, and whole.
// `which` picks the observer's snakes at its end ("snakes") or half-way through its still match
// ("snakes_held"), for an observer that outstays the subject.
void ExpectCopyMatchesOwner(const ClientRun& observer, const ClientRun& subject, const char* which = "snakes") {
    const std::string id = OwnId(subject.report);
    ASSERT_FALSE(id.empty()) << subject.report.dump();
    const auto own = SnakeOf(subject.report, id);
    const auto copy = SnakeOf(observer.report, id, which);
    ASSERT_TRUE(copy.has_value()) << "no copy of " << id << ": " << observer.report.dump();
    EXPECT_EQ((*copy)["length"], (*own)["length"]) << id << "\nowner: " << subject.report.dump()
                                                    << "\nobserver: " << observer.report.dump();
    EXPECT_EQ((*copy)["entries"], (*copy)["length"]) << "the copy is whole";
}

// The board each shows half-way through the still match, by entry: every human and bot at one score.
std::map<std::string, int> HeldBoard(const nlohmann::json& report) {
    std::map<std::string, int> board;
    for (const auto& e : report.value("ranking_held", nlohmann::json::array())) board[e["id"]] = e["score"].get<int>();
    return board;
}

// The first client is the master; the others join a moment later so they find its room.
constexpr auto kJoinGap = 1500ms;

// Three games under 5 % loss and 100 +- 20 ms each way: the master a moment ahead so the others find
// its room; all three stop moving at about the same moment and stand still long, the first longest,
// so each notes its snakes and board half-way while the other two are surely still there and what
// they sent has arrived, even when a loaded machine starts the games seconds apart (a player that
// has gone takes its snake and entry with it). Empty when a player died before the end.
std::vector<ClientRun> PlayThreeOverALossyLink(NetsimArena& arena) {
    const int first = arena.StartClient({.seconds = 13.5, .seed = 1, .hold = 10, .link = Slow(0.05)});
    std::this_thread::sleep_for(kJoinGap);
    const int second = arena.StartClient({.seconds = 12, .seed = 2, .hold = 8, .link = Slow(0.05)});
    const int third = arena.StartClient({.seconds = 12, .seed = 3, .hold = 8, .link = Slow(0.05)});
    std::vector<ClientRun> runs{{arena.Finish(first)}, {arena.Finish(second)}, {arena.Finish(third)}};
    for (const ClientRun& r : runs) EXPECT_TRUE(r.report.value("exit_ok", false)) << r.report.dump();
    for (const int c : {first, second, third}) EXPECT_GT(arena.Link(c).Stats().lost, 0u) << "the link lost nothing";
    for (const ClientRun& r : runs)
        if (r.report["local"]["died"].get<bool>()) return {};
    return runs;
}

TEST(LossyLink, SnakeLengthsAgreeOnceTheMatchStands) {
    NetsimArena arena;
    ASSERT_TRUE(arena.Ready()) << arena.Problem();
    const auto runs = PlayThreeOverALossyLink(arena);
    if (runs.empty()) GTEST_SKIP() << "a player died before the end";
    // All three met in one room despite the delay; every bot each one built is whole.
    EXPECT_EQ(OthersSeen(runs[0].report, "snakes_held"), 2) << runs[0].report.dump();
    for (const ClientRun& r : runs) EXPECT_EQ(r.report["bots_whole"], r.report["bots_built"]) << r.report.dump();
    // Each holds every other player at the length its owner has.
    ExpectCopyMatchesOwner(runs[0], runs[1], "snakes_held");
    ExpectCopyMatchesOwner(runs[0], runs[2], "snakes_held");
    ExpectCopyMatchesOwner(runs[1], runs[2], "snakes_held");
    ExpectCopyMatchesOwner(runs[2], runs[0], "snakes_held");
}

TEST(LossyLink, RankingBoardsAgreeOnceTheMatchStands) {
    NetsimArena arena;
    ASSERT_TRUE(arena.Ready()) << arena.Problem();
    const auto runs = PlayThreeOverALossyLink(arena);
    if (runs.empty()) GTEST_SKIP() << "a player died before the end";
    // The three boards, every human and bot, are one.
    const auto board = HeldBoard(runs[0].report);
    int humans = 0;
    for (const ClientRun& r : runs) humans += board.contains(OwnId(r.report)) ? 1 : 0;
    EXPECT_EQ(humans, 3) << "every player on the master's board: " << runs[0].report.dump();
    EXPECT_EQ(HeldBoard(runs[1].report), board) << runs[1].report.dump();
    EXPECT_EQ(HeldBoard(runs[2].report), board) << runs[2].report.dump();
}

// A non-master whose link drops for `outage` a few seconds into the match, with the master beside it;
// both stop at about the same moment, ten seconds after the outage, and stand still long (the master
// four seconds longer), so each notes the snakes and board half-way while the other is surely there
// and what it sent has arrived, on a loaded machine too.
struct OutageRun {
    ClientRun master, dropped;
};

OutageRun PlayThroughAnOutage(NetsimArena& arena, const std::chrono::milliseconds outage) {
    const netsim::LinkProfile link{.delayMs = 20, .jitterMs = 10};
    const int master = arena.StartClient({.seconds = 17.5, .seed = 1, .hold = 14, .link = link});
    std::this_thread::sleep_for(kJoinGap);
    const int other = arena.StartClient({.seconds = 16, .seed = 2, .hold = 10, .link = link});
    std::this_thread::sleep_for(6s);
    arena.Link(other).StartOutage(outage);
    OutageRun run{{}, {arena.Finish(other)}};
    run.master = {arena.Finish(master)};
    EXPECT_GT(arena.Link(other).Stats().outaged, 0u);
    return run;
}

// After the outage both are still in one match, and each holds the other's snake at its owner's length
// (what the dropped one ate while away reached the master once it was back).
void ExpectTheMatchCarriedOn(const OutageRun& run) {
    for (const ClientRun* r : {&run.master, &run.dropped}) ASSERT_TRUE(r->report.value("exit_ok", false)) << r->report.dump();
    // A death ends that player's run early, and its snake with it: nothing left to compare.
    for (const ClientRun* r : {&run.master, &run.dropped})
        if (r->report["local"]["died"].get<bool>()) GTEST_SKIP() << "a player died on its own: " << r->report.dump();
    EXPECT_TRUE(InTheMatch(run.dropped.report)) << run.dropped.report.dump();
    EXPECT_EQ(OthersSeen(run.dropped.report, "snakes_held"), 1) << run.dropped.report.dump() << "\nmaster: " << run.master.report.dump();
    ExpectCopyMatchesOwner(run.dropped, run.master, "snakes_held");
    // The master notes its snakes half-way through its still match, while the dropped one is there.
    ExpectCopyMatchesOwner(run.master, run.dropped, "snakes_held");
}

// ...and the two boards, standing still, are one.
void ExpectTheBoardsAgree(const OutageRun& run) {
    EXPECT_EQ(HeldBoard(run.dropped.report), HeldBoard(run.master.report)) << "dropped: " << run.dropped.report["local"].dump();
}

TEST(BrokenLink, AOneSecondDropOfANonMasterLeavesTheMatchGoingForBoth) {
    NetsimArena arena;
    ASSERT_TRUE(arena.Ready()) << arena.Problem();
    ExpectTheMatchCarriedOn(PlayThroughAnOutage(arena, 1000ms));
}

TEST(BrokenLink, AThreeSecondDropOfANonMasterKeepsItInTheMatchWithItsSnake) {
    NetsimArena arena;
    ASSERT_TRUE(arena.Ready()) << arena.Problem();
    const OutageRun run = PlayThroughAnOutage(arena, 3000ms);
    ExpectTheMatchCarriedOn(run);
    if (IsSkipped() || HasFatalFailure()) return;  // a death ends that player's board too
    ExpectTheBoardsAgree(run);
}

// Three games that start within a round trip of each other: the one-step join puts them in one room.
// What counts is the room each played in: whether a game still sees the others at its own end also
// depends on when each got in and on deaths (a player that dies leaves the room).
TEST(LossyLink, ThreeGamesStartingTogetherAt50MsMeetInOneRoom) {
    NetsimArena arena;
    ASSERT_TRUE(arena.Ready()) << arena.Problem();
    const netsim::LinkProfile link{.delayMs = 50};
    std::vector<int> clients;
    for (int seed = 1; seed <= 3; ++seed)
        clients.push_back(arena.StartClient({.seconds = 8, .seed = seed, .link = link}));
    std::vector<nlohmann::json> reports;
    for (const int c : clients) reports.push_back(arena.Finish(c));
    for (const nlohmann::json& r : reports) {
        ASSERT_TRUE(r.value("exit_ok", false)) << r.dump();
        ASSERT_FALSE(r.value("room", std::string()).empty()) << r.dump();
    }
    EXPECT_EQ(reports[1]["room"], reports[0]["room"]);
    EXPECT_EQ(reports[2]["room"], reports[0]["room"]);
}

// The master quits eight seconds in; the other plays on ten seconds past that over a slow link.
struct HandoverRun {
    nlohmann::json master, other;
};

HandoverRun PlayUntilTheMasterQuits(NetsimArena& arena, const double otherSeconds) {
    const netsim::LinkProfile link = Slow(0.0);
    const int master = arena.StartClient({.seconds = 8, .seed = 1, .link = link});
    std::this_thread::sleep_for(kJoinGap);
    const int other = arena.StartClient({.seconds = otherSeconds, .seed = 2, .link = link});
    HandoverRun run{arena.Finish(master), {}};
    run.other = arena.Finish(other);
    EXPECT_TRUE(run.master.value("exit_ok", false)) << run.master.dump();
    EXPECT_TRUE(run.other.value("exit_ok", false)) << run.other.dump();
    return run;
}

TEST(LossyLink, BotsKeepEatingAfterTheMasterQuits) {
    NetsimArena arena;
    ASSERT_TRUE(arena.Ready()) << arena.Problem();
    const HandoverRun run = PlayUntilTheMasterQuits(arena, 24);
    const nlohmann::json& m = run.master;
    const nlohmann::json& o = run.other;
    if (o["local"]["died"].get<bool>()) GTEST_SKIP() << "the remaining player died: " << o.dump();
    // Sixteen seconds after the hand-over, several of the bots the master left behind have eaten since:
    // in this sparse field 3 to 6 of the 14 do in that time when steered, and a frozen bot only eats
    // what happens to spawn on its head (none in these runs).
    int common = 0, grown = 0;
    for (const auto& e : m["ranking"]) {
        const std::string id = e["id"];
        if (id.rfind("bot_", 0) != 0) continue;
        const auto later = ScoreOf(o, id);
        if (!later) continue;
        ++common;
        if (*later > e["score"].get<int>()) ++grown;
    }
    EXPECT_GT(common, 0);
    EXPECT_GE(grown, 2) << grown << " of " << common << " bots ate\nmaster: " << m.dump() << "\nother: " << o.dump();
    EXPECT_TRUE(o["master"].get<bool>());
}

TEST(LossyLink, EveryBotMovesAgainWithinASecondOfTheMasterQuitting) {
    NetsimArena arena;
    ASSERT_TRUE(arena.Ready()) << arena.Problem();
    const HandoverRun run = PlayUntilTheMasterQuits(arena, 24);
    const nlohmann::json& o = run.other;
    if (o["local"]["died"].get<bool>()) GTEST_SKIP() << "the remaining player died: " << o.dump();
    ASSERT_TRUE(o["handover"].is_object()) << "the remaining player never became the master: " << o.dump();
    const nlohmann::json& h = o["handover"];
    // Every bot it found at the switch moved again within a second, none stayed frozen...
    EXPECT_GT(h["bots_then"].get<int>(), 0) << h.dump();
    EXPECT_EQ(h["bots_frozen"], 0) << h.dump();
    EXPECT_LE(h["slowest_move_seconds"].get<double>(), 1.0) << h.dump();
    // ...and the bots go on eating, and those that die on a body are replaced, by the new master.
    EXPECT_GT(h["bots_ate"].get<int>(), 0) << h.dump();
    EXPECT_GT(h["bots_created_after"].get<int>(), 0) << h.dump();
    EXPECT_EQ(o["bots_whole"], o["bots_built"]) << o.dump();
}

// A player who quits leaves no snake behind: the master turns it into food, and it is gone.
TEST(LossyLink, AQuittingPlayersSnakeTurnsIntoFoodOnTheMaster) {
    NetsimArena arena;
    ASSERT_TRUE(arena.Ready()) << arena.Problem();
    const netsim::LinkProfile link{.delayMs = 20, .jitterMs = 10};
    const int master = arena.StartClient({.seconds = 14, .seed = 1, .link = link});
    std::this_thread::sleep_for(kJoinGap);
    const int quitter = arena.StartClient({.seconds = 5, .seed = 2, .link = link});
    const nlohmann::json q = arena.Finish(quitter);
    const nlohmann::json m = arena.Finish(master);
    ASSERT_TRUE(q.value("exit_ok", false) && m.value("exit_ok", false)) << q.dump() << "\n" << m.dump();
    if (q["local"]["died"].get<bool>() || m["local"]["died"].get<bool>()) GTEST_SKIP() << "a player died on its own";
    const std::string gone = OwnId(q);
    ASSERT_FALSE(gone.empty()) << q.dump();
    EXPECT_FALSE(SnakeOf(m, gone).has_value()) << "the quitter's snake is still there: " << m.dump();
    EXPECT_EQ(m["departed_removed_here"], 1) << m.dump();
    // Its body became food (one piece per part the master held).
    const int length = SnakeOf(q, gone)->value("length", 0);
    EXPECT_GE(m["pieces_scattered_here"].get<int>(), length) << m.dump();
}

}  // namespace
}  // namespace sa::test
