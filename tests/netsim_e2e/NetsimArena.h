#pragma once
// Real games over a bad network: one snake-arena-server on loopback (temp data folder, free ports),
// and headless game processes that each reach it through their own UdpRelay in this process, so a
// test can give every client its own delay, jitter, loss and outages while the match runs.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/LoopbackServer.h"
#include "../storage/TempFolder.h"
#include "LinkProfile.h"
#include "UdpRelay.h"

namespace sa::test {

// One headless match: its length in game seconds (kept in real time on a shared server), its seed,
// and when (if ever) its autopilot steers into the scenery.
struct ArenaClientOptions {
    double seconds = 10.0;
    int seed = 1;
    std::optional<double> crashAfter;
    double hold = 0;  // seconds of a still match before the report (the network still delivering)
    netsim::LinkProfile link;  // both directions, from the start
};

class NetsimArena {
public:
    NetsimArena();
    ~NetsimArena();
    NetsimArena(const NetsimArena&) = delete;
    NetsimArena& operator=(const NetsimArena&) = delete;

    // Whether the server answered with its ports; the reason otherwise.
    bool Ready() const { return _roomsPort > 0; }
    std::string Problem() const;

    // Starts one headless client behind its own relay; its index for Link() and Finish().
    int StartClient(const ArenaClientOptions& options);
    netsim::UdpRelay& Link(int client) { return *_clients.at(static_cast<std::size_t>(client)).relay; }
    // Waits for the client to end by itself (killed past its run time plus a margin) and reads its report.
    nlohmann::json Finish(int client);

    // A relay to the server for a game the test starts itself (a driven one); its index for Link().
    int AddLink(const netsim::LinkProfile& link);
    // What such a game is configured with: the relay's address and the server's app id.
    std::string LinkAddress(int client);
    static const char* AppId();

    // Kills the server and starts a new one on the same rooms port after `down`; whether it came back.
    bool RestartServer(std::chrono::milliseconds down);
    std::string ServerLog() const { return _server ? _server->Log() : std::string(); }

private:
    struct Client {
        std::unique_ptr<TempFolder> folder;
        std::unique_ptr<netsim::UdpRelay> relay;
        pid_t pid = -1;
        double seconds = 0;
        std::chrono::steady_clock::time_point started;
    };
    bool StartServer(int roomsPort);

    TempFolder _work;
    std::unique_ptr<LoopbackServer> _server;
    int _roomsPort = 0;
    int _serverStarts = 0;
    std::vector<Client> _clients;
};

}  // namespace sa::test
