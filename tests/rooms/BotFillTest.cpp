// The bot fill on the snake-arena-server: with N players already in other (full) rooms, a game that
// opens a new room fills it with 14 - N bots, counting itself once.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "../support/LoopbackServer.h"
#include "../storage/TempFolder.h"
#include "net/rooms/RoomsClient.h"

namespace sa::test {
namespace {

const std::string kGame = SA_GAME_PROGRAM;
const std::string kServer = SA_SERVER_PROGRAM;
constexpr const char* kAppId = "bot-fill-test";

// A player elsewhere: a bare client alone in a room of one, so the game cannot join it.
class Elsewhere : public RoomsListener {
public:
    RoomsClient client;
    bool joined = false;
    // The listener is registered for exactly this object's lifetime; the client holds a pointer to
    // it, so the object must not be copied or moved, hence the unique_ptr in the vectors.
    Elsewhere() { client.AddListener(this); }
    ~Elsewhere() override { client.RemoveListener(this); }
    void OnConnectedToMaster() override {
        RoomOptions options;
        options.maxPlayers = 1;
        client.CreateRoom(options);
    }
    void OnJoinedRoom() override { joined = true; }
    // Callbacks such as OnJoinedRoom depend on this being called again and again; the tests have
    // no background thread for it.
    void Pump() {
        client.Service();
        client.Flush();
    }
};

// One headless game on the server; its report, once it ended.
nlohmann::json PlayOneMatch(const std::string& address, const TempFolder& folder,
                            std::vector<std::unique_ptr<Elsewhere>>& others) {
    {
        // The inner scope closes the file, so the settings are written out before the game starts
        // and reads them.
        std::ofstream settings(folder.Path() / "snake-arena.toml");
        settings << "[rooms]\napp_id = \"" << kAppId << "\"\n";
    }
    const std::string report = (folder.Path() / "report.json").string();
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string dataDir = folder.Path().string();
        std::freopen("/dev/null", "w", stderr);
        execl(kGame.c_str(), kGame.c_str(), "--data-dir", dataDir.c_str(), "--headless", "--seconds", "4", "--seed", "5",
              "--server", address.c_str(), "--report", report.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl failed. _Exit ends the child without running the test program's
        // exit handlers, and status 127 fails the exit check in the parent.
        std::_Exit(127);
    }
    // The others stay connected (and counted) while the game plays.
    int status = 0;
    // WNOHANG returns 0 while the game still runs; a blocking wait would stop the pumping below.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        for (auto& o : others) o->Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(report);
    // A missing report becomes an empty object, so the caller's lookups fall back to their
    // defaults and its checks fail instead of crashing.
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json::object();
}

struct FillCase {
    int elsewhere;
    int bots;
};

class BotFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(BotFill, ANewRoomGetsFourteenLessThePlayersElsewhere) {
    const FillCase c = GetParam();
    // Declared before the server, so the folders outlive it: locals are destroyed in reverse
    // order.
    TempFolder serverFolder, game;
    LoopbackServer server(LoopbackServerOptions::ForApp(kServer, serverFolder.Path(), kAppId));
    ASSERT_TRUE(server.Started());
    const std::string address = server.RoomsAddress();

    std::vector<std::unique_ptr<Elsewhere>> others;
    for (int i = 0; i < c.elsewhere; ++i) {
        others.push_back(std::make_unique<Elsewhere>());
        // Connect only starts the process; the room is made in a later callback, so the joins are
        // awaited below.
        ASSERT_TRUE(others.back()->client.Connect({address, kAppId, "1.2", "", "Other" + std::to_string(i)}));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto allIn = [&] {
        for (const auto& o : others)
            if (!o->joined) return false;
        return true;
    };
    while (!allIn() && std::chrono::steady_clock::now() < deadline) {
        for (auto& o : others) o->Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The game must not start earlier, because a player not yet in a room could be missing from
    // the count it fills by.
    ASSERT_TRUE(allIn());

    const nlohmann::json report = PlayOneMatch(address, game, others);
    EXPECT_EQ(report.value("master", false), true) << "the game opened its own room";
    // The default of -1 matches no table row, so a report without a bot count can't pass, not even
    // for the row expecting 0.
    EXPECT_EQ(report.value("bots", -1), c.bots) << c.elsewhere << " players elsewhere";
}

// The rows cover both ends of 14 - N: nobody elsewhere gives 14 bots, 13 players leave 1, and 14
// leave none.
INSTANTIATE_TEST_SUITE_P(Table, BotFill,
                         ::testing::Values(FillCase{0, 14}, FillCase{1, 13}, FillCase{3, 11}, FillCase{13, 1},
                                           FillCase{14, 0}));

}  // namespace
}  // namespace sa::test
