/*
 * Checks that a process killed in the middle of saving leaves a whole, readable record in the
 * settings database. Each round starts a separate save loop, waits for the byte that reports its
 * first save, kills it after a random delay and then opens the database it left. All rounds use
 * one folder, so the counter in the record must keep rising from round to round.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include <gtest/gtest.h>

#include "../storage/TempFolder.h"
#include "engine/storage/SettingsDatabase.h"
#include "platform/json.h"
#include "profile/PlayerData.h"

// POSIX leaves this declaration to the program. It hands the test's own environment to the child.
extern char** environ;

namespace sa {
namespace {

// Starts the save loop on `folder` and returns its pid and the read end of its stdout.
std::pair<pid_t, int> StartSaveLoop(const std::string& folder) {
    int out[2];
    if (::pipe(out) != 0) return {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // argv wants writable characters, so the path is copied into a string that outlives the spawn
    // call.
    std::string program = SA_SAVE_LOOP;
    char* argv[] = {program.data(), const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = -1;
    // posix_spawn returns its error instead of setting errno. A failure becomes pid -1, which the
    // caller's first check catches.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // With the parent's write end closed, a child that dies early makes the caller's read return 0
    // instead of blocking. The caller must close the returned end.
    return {pid, out[0]};
}

// A record the loop wrote in one piece: every field follows the same counter.
void ExpectComplete(const PlayerData& r) {
    // With 53 coins, exp is 159 and the name is "Player-53" plus 3 more characters, 12 in all. A
    // mix of two saves would break one of these ties.
    EXPECT_EQ(r.exp, r.coins * 3);
    EXPECT_EQ(r.lastProgressLevel, r.coins);
    EXPECT_TRUE(r.displayName.starts_with("Player-" + std::to_string(r.coins))) << r.displayName;
    EXPECT_EQ(r.displayName.size(), ("Player-" + std::to_string(r.coins)).size() + static_cast<std::size_t>(r.coins % 50));
}

TEST(Durability, KilledWhileSavingTheStoreAlwaysHoldsAWholeRecord) {
    test::TempFolder folder;
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> delayUs(0, 12000);
    std::int32_t lastSeen = 0;
    int advanced = 0;
    constexpr int kKills = 120;

    for (int kill = 0; kill < kKills; ++kill) {
        const auto [pid, out] = StartSaveLoop(folder.Path().string());
        ASSERT_GT(pid, 0);
        char ready = 0;
        const bool started = ::read(out, &ready, 1) == 1;  // one save is complete
        ::usleep(static_cast<useconds_t>(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(out);
        // These checks wait until the child is reaped and the pipe closed, so a failure leaves
        // neither behind.
        ASSERT_TRUE(started) << "the save loop stopped before its first save";
        // A loop that ended by itself was not interrupted, and the round would prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save loop ended by itself";

        const auto db = SettingsDatabase::OpenFile(folder.Path() / "settings.db");
        ASSERT_TRUE(db) << "kill " << kill;
        const auto stored = db->Find("player_data");
        ASSERT_TRUE(stored) << "kill " << kill;
        std::string error;
        const auto record = JsonUtility::FromJson<PlayerData>(std::get<std::string>(*stored), &error);
        ASSERT_TRUE(record) << "kill " << kill << ": " << error;
        ExpectComplete(*record);
        ASSERT_GE(record->coins, lastSeen) << "an earlier save came back after kill " << kill;
        if (record->coins > lastSeen) ++advanced;
        lastSeen = record->coins;
    }
    EXPECT_EQ(advanced, kKills);  // every run saved at least once more than the one before
}

}  // namespace
}  // namespace sa
