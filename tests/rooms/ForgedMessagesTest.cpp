// Two game processes in one room on the snake-arena-server, and a raw rooms client in this test that
// forges the match's messages: every forged message is refused (and logged) and changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../support/LoopbackServer.h"
#include "../storage/TempFolder.h"
#include "net/rooms/RoomsClient.h"

namespace sa::test {
namespace {

const std::string kGame = SA_GAME_PROGRAM;
const std::string kServer = SA_SERVER_PROGRAM;
constexpr const char* kAppId = "forged-messages-test";
constexpr int kForgedMeals = 60;      // far more than a snake eats in these few seconds
constexpr int kForgedSpawns = 10;     // per zone; the master's own spawning adds 7 every 2 s
constexpr int kMatchSeconds = 18;
constexpr int kStartLength = 15;
// A spawned object's further views carry their index in the id's high byte (the bot's head is the first).
constexpr unsigned kSubViewShift = 24;      // every snake's length when it comes in

pid_t StartGame(const std::string& address, const TempFolder& folder, const int seed) {
    {
        std::ofstream settings(folder.Path() / "snake-arena.toml");
        settings << "[rooms]\napp_id = \"" << kAppId << "\"\n";
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string dataDir = folder.Path().string(), report = (folder.Path() / "report.json").string();
        const std::string secs = std::to_string(kMatchSeconds), s = std::to_string(seed);
        std::freopen("/dev/null", "w", stderr);
        execl(kGame.c_str(), kGame.c_str(), "--data-dir", dataDir.c_str(), "--headless", "--seconds", secs.c_str(),
              "--seed", s.c_str(), "--autopilot", "--crash-after", "100000", "--server", address.c_str(), "--report",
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
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json::object();
}

std::string LogOf(const TempFolder& folder) {
    std::string all;
    const std::filesystem::path logs = folder.Path() / "logs";
    if (!std::filesystem::exists(logs)) return all;
    for (const auto& entry : std::filesystem::directory_iterator(logs)) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

// The forger: a bare rooms client that notes what the room holds.
class Forger : public RoomsListener {
public:
    RoomsClient client;
    std::map<std::uint32_t, InstantiateInfo> objects;
    std::set<std::uint32_t> destroyed;
    std::vector<std::string> serviceErrors;
    bool joined = false;

    Forger() { client.AddListener(this); }
    ~Forger() override { client.RemoveListener(this); }

    void OnJoinedRoom() override { joined = true; }
    void OnJoinRandomFailed(const std::string&) override { client.JoinRandomRoom(); }
    void OnConnectedToMaster() override { client.JoinRandomRoom(); }
    void OnInstantiate(const InstantiateInfo& o) override { objects[o.viewId] = o; }
    void OnDestroy(const std::uint32_t viewId) override { destroyed.insert(viewId); }
    void OnServiceError(const std::string& text) override { serviceErrors.push_back(text); }

    // Pumps for a while, or until `done` holds.
    template <typename Done>
    bool PumpUntil(const std::chrono::milliseconds patience, Done done) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            client.Service();
            client.Flush();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    void Pump(const std::chrono::milliseconds span) {
        PumpUntil(span, [] { return false; });
    }

    std::vector<std::uint32_t> Views(const std::string& templatePath, const bool prefix = false) const {
        std::vector<std::uint32_t> out;
        for (const auto& [id, o] : objects)
            if (!destroyed.contains(id) && (prefix ? o.templatePath.rfind(templatePath, 0) == 0 : o.templatePath == templatePath))
                out.push_back(id);
        return out;
    }
    std::set<std::int32_t> PlayerOwners() const {
        std::set<std::int32_t> owners;
        for (const std::uint32_t id : Views("Player")) owners.insert(objects.at(id).ownerActor);
        return owners;
    }
};

TEST(ForgedMessages, AreRefusedEverywhereAndChangeNothing) {
    TempFolder serverFolder, first, second;
    LoopbackServer server(LoopbackServerOptions::ForApp(kServer, serverFolder.Path(), kAppId));
    ASSERT_TRUE(server.Started());
    const std::string address = server.RoomsAddress();

    const pid_t master = StartGame(address, first, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const pid_t other = StartGame(address, second, 2);

    Forger forger;
    ASSERT_TRUE(forger.client.Connect({address, kAppId, "1.2", "forger", "Forger"}));
    // Both players' snakes, the bots and the seven zones are there before anything is forged.
    const bool ready = forger.PumpUntil(std::chrono::seconds(10), [&] {
        return forger.joined && forger.PlayerOwners().size() == 2 && forger.Views("Bot/Agent").size() >= 10 &&
               forger.Views("FoodManager/", true).size() == 7;
    });
    ASSERT_TRUE(ready) << "players " << forger.PlayerOwners().size() << ", bots " << forger.Views("Bot/Agent").size();
    forger.Pump(std::chrono::milliseconds(1500));  // the second player registers its snake
    ASSERT_FALSE(forger.client.IsMasterClient());

    const std::vector<std::uint32_t> players = forger.Views("Player");
    const std::vector<std::uint32_t> bots = forger.Views("Bot/Agent");
    const std::vector<std::uint32_t> zones = forger.Views("FoodManager/", true);
    const std::string forgedSnapshot = R"({"items":[{"id":"forged","name":"Forged","score":9999}]})";
    const std::string forgedDetails = R"({"skinId":3,"length":999,"displayName":"Forged"})";

    // What the forger sends to everyone on objects it does not own is refused by the service itself;
    // what it sends to the master, or to everyone on its own snake, reaches the games and is refused there.
    const std::uint32_t own = forger.client.Instantiate("Player", {}, {}, {});
    ASSERT_NE(own, 0u);
    forger.Pump(std::chrono::milliseconds(300));
    forger.client.Rpc(own, "InvokeDie", RpcTarget::All, {});
    forger.client.Rpc(own, "ResponseUpdateRanking", RpcTarget::All, {forgedSnapshot});
    for (const std::uint32_t view : players) {
        forger.client.Rpc(view, "Die", RpcTarget::MasterClient, {});
        forger.client.Rpc(view, "RegisterSnake", RpcTarget::MasterClient, {forgedDetails});
        forger.client.Rpc(view, "SyncData", RpcTarget::MasterClient, {forgedDetails});
        forger.client.Rpc(view, "InvokeDie", RpcTarget::All, {});
        forger.client.Rpc(view, "RegisterSnake", RpcTarget::All, {forgedDetails});
    }
    forger.Pump(std::chrono::milliseconds(300));
    for (const std::uint32_t view : players) {
        for (int i = 0; i < kForgedMeals; ++i)
            forger.client.Rpc(view, "OnEatFood", RpcTarget::MasterClient, {static_cast<std::int32_t>(view), std::int32_t{0}});
        forger.client.Rpc(view, "OnEatFood", RpcTarget::All, {static_cast<std::int32_t>(view), std::int32_t{0}});
        forger.Pump(std::chrono::milliseconds(500));
    }
    for (const std::uint32_t root : bots) {
        const std::uint32_t head = root | (1u << kSubViewShift);
        forger.client.Rpc(head, "Die", RpcTarget::MasterClient, {static_cast<std::int32_t>(root)});
        forger.client.Rpc(head, "Die", RpcTarget::All, {static_cast<std::int32_t>(root)});
        forger.client.Rpc(head, "OnEatFood", RpcTarget::MasterClient, {static_cast<std::int32_t>(head), std::int32_t{0}});
        forger.client.Rpc(root, "Setup", RpcTarget::MasterClient,
                          {std::uint8_t{99}, std::string("Forged"), std::uint8_t{200}, std::uint8_t{200}, std::uint8_t{1}});
    }
    forger.Pump(std::chrono::milliseconds(500));
    for (const std::uint32_t zone : zones) {
        for (int i = 0; i < kForgedSpawns; ++i) {
            forger.client.Rpc(zone, "CreateFood", RpcTarget::MasterClient, {});
            forger.client.Rpc(zone, "CreateFoodLogic", RpcTarget::MasterClient, {});
        }
        forger.client.Rpc(zone, "CreateChar", RpcTarget::MasterClient, {});
        forger.client.Rpc(zone, "CreateCharLogic", RpcTarget::MasterClient, {});
        forger.client.Rpc(zone, "CreateFoodLogic", RpcTarget::All, {});
        forger.Pump(std::chrono::milliseconds(200));
    }
    forger.Pump(std::chrono::milliseconds(1000));
    ASSERT_TRUE(forger.client.InRoom()) << "the service kept the forger (its rate was within bounds)";

    // Had the forged deaths been taken, the master would have destroyed most bots at once.
    int botsGone = 0;
    for (const std::uint32_t root : bots) botsGone += forger.destroyed.contains(root) ? 1 : 0;
    EXPECT_LT(botsGone, static_cast<int>(bots.size()) / 2);
    // Sending to everyone on another's object was turned away by the service (it reports at most one
    // refusal a second, so not every kind is named).
    EXPECT_TRUE(std::any_of(forger.serviceErrors.begin(), forger.serviceErrors.end(), [](const std::string& e) {
        return e.find("only the owner or the master client calls") != std::string::npos;
    }));
    forger.client.Disconnect();

    const nlohmann::json rm = Finish(master, first);
    const nlohmann::json ro = Finish(other, second);
    ASSERT_TRUE(rm.contains("snakes")) << rm.dump();
    ASSERT_TRUE(ro.contains("snakes")) << ro.dump();
    EXPECT_TRUE(rm["master"].get<bool>());

    // The two players' own user ids (the forger's snake, never registered, is left out).
    std::set<std::string> gamers;
    for (const nlohmann::json* r : {&rm, &ro})
        for (const auto& s : (*r)["snakes"])
            if (s["mine"].get<bool>()) gamers.insert(s["owner"].get<std::string>());
    EXPECT_EQ(gamers.size(), 2u);
    for (const nlohmann::json* r : {&rm, &ro}) {
        // Neither player was killed by a forged death.
        EXPECT_FALSE((*r)["local"]["died"].get<bool>()) << r->dump();
        EXPECT_FALSE((*r)["game_over"]["shown"].get<bool>()) << r->dump();
        // No forged details or meals: every snake keeps its own length, nowhere near the forged one.
        for (const auto& s : (*r)["snakes"]) {
            if (!gamers.contains(s["owner"].get<std::string>())) continue;
            EXPECT_EQ(s["entries"], s["length"]) << s.dump();
            EXPECT_LT(s["length"].get<int>(), kStartLength + kForgedMeals) << s.dump();
        }
        // The board never took the forged snapshot.
        for (const auto& e : (*r)["ranking"]) EXPECT_NE(e["id"], "forged") << r->dump();
    }
    EXPECT_EQ(rm["deaths_scattered_here"], 0) << rm.dump();
    // The master spawned only on its own countdowns: seven zones, one piece each every 2 s.
    EXPECT_LE(rm["food_spawned_here"].get<int>(), 7 * (kMatchSeconds / 2 + 1)) << rm.dump();

    // Each refusal is logged where the message was handled.
    const std::string masterLog = LogOf(first), otherLog = LogOf(second);
    for (const char* rpc : {"Die", "InvokeDie", "ResponseUpdateRanking", "RegisterSnake", "SyncData", "OnEatFood",
                            "CreateFood", "CreateFoodLogic", "CreateChar", "CreateCharLogic", "Setup"}) {
        EXPECT_NE(masterLog.find(std::string("!!! ") + rpc + " ERROR !!! refused"), std::string::npos) << rpc;
    }
    for (const char* rpc : {"InvokeDie", "ResponseUpdateRanking"})
        EXPECT_NE(otherLog.find(std::string("!!! ") + rpc + " ERROR !!! refused"), std::string::npos) << rpc;
}

}  // namespace
}  // namespace sa::test
