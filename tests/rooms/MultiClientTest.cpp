// Several game processes in one room on a rooms service on loopback: a late joiner builds every
// snake and bot, growth reaches everyone, and the master's leaving hands the world to the next one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "../storage/TempFolder.h"

namespace sa::test {
namespace {

// Build outputs next to this test: set by CMake.
const std::string kGame = SA_GAME_PROGRAM;
const std::string kHost = SA_ROOMS_HOST_PROGRAM;
constexpr const char* kAppId = "multi-client-test";

// The rooms service in its own process, stopped when the test ends (or at its own time limit).
struct Host {
    FILE* pipe = nullptr;
    std::string address;
    int pid = 0;
    explicit Host(int seconds) {
        pipe = popen((kHost + " " + kAppId + " " + std::to_string(seconds)).c_str(), "r");
        char line[128] = {};
        if (!pipe || !std::fgets(line, sizeof line, pipe)) return;
        char addr[96] = {};
        if (std::sscanf(line, "%95s %d", addr, &pid) == 2) address = addr;
    }
    ~Host() {
        if (pid > 0) kill(pid, SIGTERM);
        if (pipe) pclose(pipe);
    }
};

// One game process playing a headless match against the host.
pid_t StartClient(const std::string& address, const TempFolder& folder, const int seconds, const int seed,
                  const int crashAfter = 0) {
    {
        std::ofstream settings(folder.Path() / "snake-arena.toml");
        settings << "[rooms]\napp_id = \"" << kAppId << "\"\n";
    }
    const std::string report = (folder.Path() / "report.json").string();
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string dataDir = folder.Path().string(), secs = std::to_string(seconds), s = std::to_string(seed);
        std::freopen("/dev/null", "w", stderr);
        const std::string crash = std::to_string(crashAfter > 0 ? crashAfter : 100000);
        execl(kGame.c_str(), kGame.c_str(), "--data-dir", dataDir.c_str(), "--headless", "--seconds", secs.c_str(), "--seed",
              s.c_str(), "--autopilot", "--crash-after", crash.c_str(), "--server", address.c_str(), "--report",
              report.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    return pid;
}

nlohmann::json Finish(const pid_t pid, const TempFolder& folder) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(folder.Path() / "report.json");
    return in ? nlohmann::json::parse(in) : nlohmann::json::object();
}

TEST(MultiClient, ALateJoinerBuildsEverySnakeAndTheNextMasterTakesOver) {
    Host host(30);
    ASSERT_FALSE(host.address.empty());
    TempFolder first, second;
    const pid_t a = StartClient(host.address, first, 7, 1);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // Plays on well past the first one's end, so it sees the leave even on a busy machine.
    const pid_t b = StartClient(host.address, second, 11, 2);
    const nlohmann::json ra = Finish(a, first);
    const nlohmann::json rb = Finish(b, second);
    ASSERT_TRUE(ra.contains("snakes")) << ra.dump();
    ASSERT_TRUE(rb.contains("snakes")) << rb.dump();

    // The first client was master and filled the match; the late joiner built what it found.
    EXPECT_GT(ra["bots"].get<int>(), 0);
    EXPECT_GT(ra["food_spawned_here"].get<int>(), 0);
    EXPECT_GT(rb["bots_built"].get<int>(), 0) << rb.dump();
    EXPECT_EQ(rb["bots_whole"], rb["bots_built"]) << "every bot built with its current length";
    // Each client built the other's snake, with the length its details and eating messages say.
    for (const nlohmann::json* r : {&ra, &rb})
        for (const auto& s : (*r)["snakes"]) EXPECT_EQ(s["entries"], s["length"]) << s.dump();
    int others = 0;
    for (const auto& s : ra["snakes"])
        if (!s["mine"].get<bool>()) ++others;
    EXPECT_EQ(others, 1) << ra.dump();
    // Once its player left, the first snake became food on the joiner (by then the master) and went:
    // one piece per entry, so growth had reached the joiner's copy (past the starting 15).
    int ownLength = 0;
    for (const auto& s : ra["snakes"])
        if (s["mine"].get<bool>()) ownLength = s["length"].get<int>();
    EXPECT_GT(ownLength, 15) << ra.dump();
    for (const auto& s : rb["snakes"]) EXPECT_TRUE(s["mine"].get<bool>()) << "the first snake stayed: " << rb.dump();
    EXPECT_EQ(rb["departed_removed_here"], 1) << rb.dump();
    EXPECT_EQ(rb["pieces_scattered_here"].get<int>(), ownLength) << rb.dump();
    // When the master left, the joiner became master and its zones spawned.
    EXPECT_TRUE(rb["master"].get<bool>());
    EXPECT_GT(rb["food_spawned_here"].get<int>(), 0);
    // The joiner's board came from the master's snapshot: bots and both players.
    int bots = 0;
    for (const auto& e : rb["ranking"])
        if (e["id"].get<std::string>().rfind("bot_", 0) == 0) ++bots;
    EXPECT_GT(bots, 0);
}

TEST(MultiClient, ADeathScattersTheBodyOnTheMasterAndEndsThatClientsMatch) {
    Host host(40);
    ASSERT_FALSE(host.address.empty());
    TempFolder first, second;
    const pid_t a = StartClient(host.address, first, 18, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Steers into the scenery once its spawn grace (8 s) is over.
    const pid_t b = StartClient(host.address, second, 16, 2, 9);
    const nlohmann::json rb = Finish(b, second);
    const nlohmann::json ra = Finish(a, first);
    ASSERT_TRUE(rb.contains("game_over")) << rb.dump();
    ASSERT_TRUE(rb["local"]["died"].get<bool>()) << rb.dump();
    // The dying client's panel counted its own numbers and offers home.
    EXPECT_TRUE(rb["game_over"]["shown"].get<bool>());
    EXPECT_TRUE(rb["game_over"]["home"].get<bool>());
    EXPECT_EQ(rb["game_over"]["kills"], std::to_string(rb["local"]["kills"].get<int>()));
    EXPECT_EQ(rb["game_over"]["score"], std::to_string(rb["local"]["score"].get<int>()));
    EXPECT_EQ(rb["game_over"]["exp"], std::to_string(rb["local"]["sessionExp"].get<int>()));
    EXPECT_EQ(rb["deaths_scattered_here"], 0) << "the master scatters, not the dying client";
    // The master scattered one piece per entry: the 15 it started with and one per piece eaten.
    if (!ra["local"]["died"].get<bool>()) {
        EXPECT_EQ(ra["deaths_scattered_here"], 1) << ra.dump();
        EXPECT_EQ(ra["pieces_scattered_here"].get<int>(), 15 + rb["local"]["mass"].get<int>());
    }
}

}  // namespace
}  // namespace sa::test
