#pragma once
// One thread's share of a run: it owns a slice of the clients, waits on all their sockets with one
// epoll set, and sends each client's stream ticks and pings on a fixed schedule.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "LoadClient.h"
#include "LoadOptions.h"
#include "Receiver.h"
#include "RoomsLoadClient.h"
#include "Traffic.h"
#include "TrafficStats.h"

namespace sa::loadgen {

// What the coordinating thread and the workers share.
struct RunControl {
    enum Phase : int { kConnecting = 0, kStreaming = 1 };
    std::atomic<int> phase{kConnecting};
    std::atomic<int> settled{0};  // clients ready or given up
    Window window;
};

class LoadWorker {
public:
    LoadWorker(const LoadOptions& options, const RoomsTarget& target, int firstIndex, int count, RunControl& control);
    ~LoadWorker();
    LoadWorker(const LoadWorker&) = delete;
    LoadWorker& operator=(const LoadWorker&) = delete;

    // Connect, stream until the window ends, let what is in flight arrive, leave.
    void Run();
    // After every worker's Run: each sender's last ping number goes into lastPingSeq (by index) ...
    void ExportLastPings(std::vector<int32_t>& lastPingSeq) const;
    // ... and then each receiver counts what never reached it.
    void Finish(const std::vector<int32_t>& lastPingSeq);
    const TrafficStats& Stats() const { return _stats; }
    int ReadyAtStart() const { return _readyAtStart; }

private:
    struct Slot {
        int32_t index = 0;
        std::unique_ptr<Receiver> receiver;
        std::unique_ptr<LoadClient> client;
        bool settled = false;
        bool streaming = false;
        int expectedPeers = -1;
        int32_t stateSeq = 0;
        int32_t pingSeq = 0;
        int64_t nextStateUs = 0;
        int64_t nextPingUs = 0;
        bool watchedInRoom = false;  // the socket it plays on is in the epoll set
        int64_t pumpedUs = 0;        // last serviced, for an arrival or the round
    };

    void Begin(Slot& slot, std::size_t local);
    // A client handed to another shard plays on a new socket: watched once it is in its room.
    void Watch(Slot& slot, std::size_t local);
    void ConnectPhase();
    void StreamPhase();
    void PumpUntil(int64_t endUs);
    void StopPhase();
    void CountSettled();
    // Waits for readable sockets until untilUs (or an event) and pumps the clients behind them.
    void Wait(int64_t untilUs);
    // Services the next tenth of the clients (every client once per round).
    void PumpSlice();
    void SendDue(Slot& slot, int64_t now);

    const LoadOptions& _options;
    const RoomsTarget& _target;
    RunControl& _control;
    int _first;
    std::vector<Slot> _slots;
    TrafficStats _stats;
    int _epoll = -1;
    int64_t _nextPumpUs = 0;
    std::size_t _nextPump = 0;
    int _readyAtStart = 0;
};

}  // namespace sa::loadgen
