#pragma once
// What one worker thread saw; merged into the run's result at the end. Only its own thread writes it.
#include <cstdint>

#include "LatencyHistogram.h"

namespace sa::loadgen {

struct TrafficStats {
    LatencyHistogram rpcLatency;
    LatencyHistogram stateLatency;
    uint64_t statesSent = 0;
    uint64_t rpcsSent = 0;
    uint64_t statesReceived = 0;     // inside the window
    uint64_t rpcsReceived = 0;       // inside the window
    uint64_t statesLost = 0;         // gaps in a sender's stream (unreliable by design: not an error)
    // errors
    uint64_t connectFailures = 0;
    uint64_t refused = 0;            // refused connects, joins and operations
    uint64_t drops = 0;              // connections lost after joining
    uint64_t timeouts = 0;           // not in a room when the streaming began, or connect timed out
    uint64_t rpcsLost = 0;           // reliable pings that never arrived
    uint64_t rpcsOutOfOrder = 0;
    uint64_t silentPeers = 0;        // roommates never heard from

    uint64_t Errors() const {
        return connectFailures + refused + drops + timeouts + rpcsLost + rpcsOutOfOrder + silentPeers;
    }
    void Merge(const TrafficStats& other);
};

}  // namespace sa::loadgen
