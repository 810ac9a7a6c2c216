#pragma once
// The receiving side of one simulated player: latency of every stamped message sent inside the window,
// and per sender the last sequence numbers seen, so lost or reordered reliable pings are caught.
#include <cstdint>
#include <vector>

#include "Traffic.h"
#include "TrafficStats.h"

namespace sa::loadgen {

class Receiver {
public:
    Receiver(int32_t self, TrafficStats& stats, const Window& window) : _self(self), _stats(stats), _window(window) {}

    void OnState(const WireValues& values);
    void OnPing(const WireValues& args);
    // After the run: pings a sender sent but this player never got, given every sender's last seq,
    // and roommates that were never heard from (expectedPeers < 0: not known).
    void Finish(const std::vector<int32_t>& lastPingSeq, int expectedPeers);

private:
    struct Peer {
        int32_t sender = 0;
        int32_t lastPing = 0;
        int32_t lastState = 0;
    };
    Peer& Find(int32_t sender);

    int32_t _self;
    TrafficStats& _stats;
    const Window& _window;
    std::vector<Peer> _peers;  // a handful: the other players of the room
};

}  // namespace sa::loadgen
