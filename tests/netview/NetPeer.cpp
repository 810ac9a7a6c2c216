// One game client in its own process, for the tests that need two engines: joins a room, spawns its
// player object, greets the other players' objects, streams, and reports what it hears on stdout as
// JSON lines. With --leave-first it then destroys its object and leaves; otherwise it waits to become
// the master client and to see the other object go.
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/DeploymentSettings.h"
#include "Probe.h"

namespace {

using namespace sa;
using sa::testing::Probe;
using Clock = std::chrono::steady_clock;

// Each line is flushed at once because stdout into a pipe is normally block buffered, so a test
// reading it would otherwise see the events only when the buffer fills or the process ends.
void Say(const nlohmann::json& line) {
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
}

// Prints the room's notices that the tests look for.
class Reporter final : public Component, public RoomCallbacks {
public:
    void OnJoinedRoom() override { Say({{"event", "joined"}, {"master", Network::IsMasterClient()}}); }
    void OnMasterClientSwitched(const NetPlayer& p) override { Say({{"event", "master"}, {"user", p.userId}}); }
    void OnPlayerLeftRoom(const NetPlayer& p) override { Say({{"event", "left"}, {"user", p.userId}}); }
};

// What this client knows of one other player's object.
struct Remote {
    // Turns false once the object is destroyed, which is how the main loop notices that it has
    // gone.
    Ref<GameObject> object;
    // Index of the first entry of the probe's calls not yet printed, so each call is reported
    // once.
    std::size_t callsShown = 0;
    bool streamShown = false;
    bool goneShown = false;
};

// The first match wins. The bound i + 1 < argc keeps the read of the value inside argv, so a name
// given as the last argument, with nothing after it, yields the fallback.
std::string Arg(int argc, char** argv, const std::string& name, const std::string& fallback = {}) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name) return argv[i + 1];
    }
    return fallback;
}

bool Flag(int argc, char** argv, const std::string& name) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == name) return true;
    }
    return false;
}

}  // namespace

// Exits with 0 when its half of the scenario is complete, 2 when the deadline passes first and 3
// when connecting cannot even be started.
int main(int argc, char** argv) {
    const std::string user = Arg(argc, argv, "--user", "peer");
    const bool leaveFirst = Flag(argc, argv, "--leave-first");
    // One deadline covers joining, greeting and waiting together. A timeout that is not a number
    // makes std::stoi throw.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::stoi(Arg(argc, argv, "--timeout-ms", "10000")));

    Time::UseFixedStep(0.02);
    // The tag is put on every copy, own and remote, since the loop below finds other players'
    // objects by it and then filters out its own.
    Templates::Register("Test/Player", [](GameObject& root) {
        root.SetTag("NetProbe");
        auto& view = root.AddComponent<NetworkView>();
        view.Observe(root.AddComponent<Probe>());
    });
    GameObject::Create("Reporter").AddComponent<Reporter>();
    auto& spawner = GameObject::Create("Spawner").AddComponent<SpawnOnJoin>();
    spawner.TemplatePath = "Test/Player";
    // The user name travels with the spawn and comes out as "data" in the other client's spawn
    // event. It has to be set before the room is joined, when the spawner uses it.
    spawner.Data = {RpcArg(user)};

    Network::Configure(DeploymentSettings::Parse("[rooms]\naddress = \"" + Arg(argc, argv, "--server") +
                                                 "\"\napp_id = \"" + Arg(argc, argv, "--app-id") + "\"\n"));
    Network::SetGameVersion("1.2");
    Network::SetUserId(user);
    if (!Network::ConnectUsingSettings()) return 3;

    bool joinAsked = false, greeted = false, done = false;
    Clock::time_point doneAt;
    std::map<std::uint32_t, Remote> remotes;
    int exitCode = 2;
    while (Clock::now() < deadline) {
        FrameLoop::RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The connection stays up for many frames, so the flag limits this to a single join
        // request.
        if (Network::IsConnected() && !joinAsked) {
            NetRoomOptions options;
            options.maxPlayers = 4;
            options.publishUserId = true;
            // The room keeps a leaver's objects, so the other client sees this one go because of
            // the explicit Destroy below, not because of the leaving.
            options.cleanupCacheOnLeave = false;
            Network::JoinRandomOrCreateRoom(options);
            joinAsked = true;
        }
        for (const Ref<GameObject>& go : GameObject::FindGameObjectsWithTag("NetProbe")) {
            const NetworkView* view = go->GetComponent<NetworkView>();
            // Entries stay in the map after their object is gone, so a view id is announced once
            // at most.
            if (!view || view->IsMine() || remotes.count(view->ViewID())) continue;
            const auto* data = view->InstantiationData().empty() ? nullptr : std::get_if<std::string>(&view->InstantiationData()[0]);
            Say({{"event", "spawn"}, {"view", view->ViewID()}, {"owner", view->Owner() ? view->Owner()->userId : ""},
                 {"data", data ? *data : ""}});
            remotes[view->ViewID()].object = go;
        }
        const Ref<GameObject> mine = spawner.Spawned();
        // Another player's object proves that somebody is in the room to hear the call.
        if (!greeted && mine && !remotes.empty()) {
            Network::Rpc(*mine->GetComponent<NetworkView>(), "Hello", RpcTarget::All);
            greeted = true;
        }
        // Both start as false while no other object has been seen. Otherwise the loop below would
        // run zero times and a client alone in the room would count as finished.
        bool allHeard = !remotes.empty();
        bool allGone = !remotes.empty();
        for (auto& [id, r] : remotes) {
            if (!r.object) {
                if (!r.goneShown) Say({{"event", "gone"}, {"view", id}});
                r.goneShown = true;
                allHeard = false;
                continue;
            }
            allGone = false;
            const Probe* probe = r.object->GetComponent<Probe>();
            for (; r.callsShown < probe->calls.size(); ++r.callsShown)
                Say({{"event", "call"}, {"view", id}, {"text", probe->calls[r.callsShown]}});
            // Prints whatever has been received by then, three values or more, and does so once
            // per object.
            if (!r.streamShown && probe->received.size() >= 3) {
                Say({{"event", "stream"}, {"view", id}, {"values", probe->received}});
                r.streamShown = true;
            }
            allHeard = allHeard && r.callsShown > 0 && r.streamShown;
        }
        // Latched, because allHeard turns false again as soon as the other object goes.
        if (!done && allHeard) {
            Say({{"event", "done"}});
            done = true;
            doneAt = Clock::now();
        }
        if (!done) continue;
        // Stays and keeps streaming for a second after its own done, since the other client can't
        // reach done once this object has vanished.
        if (leaveFirst && Clock::now() - doneAt > std::chrono::milliseconds(1000)) {
            if (mine) Network::Destroy(*mine);
            // Fifty frames, at least 100 ms, carry the destroy out before the leave. The second
            // loop does the same for the leave before the shutdown.
            for (int i = 0; i < 50; ++i) {
                FrameLoop::RunFrame();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            Network::LeaveRoom();
            for (int i = 0; i < 50; ++i) {
                FrameLoop::RunFrame();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            exitCode = 0;
            break;
        }
        // The waiting client needs both steps of the other: its Destroy empties the reference, and
        // its leaving hands over the master role.
        if (!leaveFirst && allGone && Network::IsMasterClient()) {
            exitCode = 0;
            break;
        }
    }
    if (exitCode != 0) Say({{"event", "timeout"}});
    Network::Shutdown();
    FrameLoop::Shutdown();
    return exitCode;
}
