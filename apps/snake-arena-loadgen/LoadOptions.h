#pragma once
// What one load run does; Validate() bounds every number so a run always ends by itself.
#include <cstdint>
#include <string>
#include <vector>

namespace sa::loadgen {

struct LoadOptions {
    std::string server;            // "host:port"; the host must be a loopback address
    // Several servers (or shards of one node): each room's players go to one of them, in turn.
    std::vector<std::string> servers;
    int clients = 4;
    int roomSize = 4;
    int seconds = 10;              // streaming time
    int rate = 20;                 // transform ticks per second per client
    bool echo = false;             // drive the bare echo server instead of the rooms service
    std::string appId;
    std::string gameVersion = "loadgen";
    int threads = 4;
    int connectsPerSecond = 1000;  // the ramp: connects begun per second, all threads together
    int connectTimeoutS = 0;       // 0: 10 s plus one per 100 clients
    int drainMs = 500;             // after the last send, time for what is in flight to arrive
};

// An empty string when the options are usable, else what is wrong.
std::string Validate(const LoadOptions& options);
int ConnectTimeoutS(const LoadOptions& options);
// The server client `index` connects to: its room's, the servers taken in turn room by room.
const std::string& ServerFor(const LoadOptions& options, int index);

}  // namespace sa::loadgen
