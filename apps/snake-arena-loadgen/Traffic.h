#pragma once
// The traffic one simulated player sends: a transform stream (position, rotation, scale) and a ping RPC
// to all once a second, each stamped with its sender, a sequence number and the send time. The same
// values travel to the rooms service and to the bare echo server, so both carry the same bytes.
#include <atomic>
#include <cstdint>
#include <optional>

#include "net/wire/WireValue.h"

namespace sa::loadgen {

inline constexpr const char* kPingMethod = "LoadPing";
inline constexpr const char* kPlayerTemplate = "LoadPlayer";

// Microseconds on the steady clock since the process started: sender and receiver share it because
// every client lives in this one process.
int64_t NowUs();

struct Stamp {
    int32_t sender = 0;  // the client's index in the run
    int32_t seq = 0;     // 1, 2, 3 ... per sender and kind
    int32_t sentUs = 0;  // NowUs() at the send
};

// Stream values: the stamp, then position (3), rotation (4) and scale (3).
WireValues TransformValues(const Stamp& stamp);
// RPC arguments: the stamp.
WireValues PingArgs(const Stamp& stamp);
// The stamp at the front of received values; nullopt when they are not ours.
std::optional<Stamp> ReadStamp(const WireValues& values);

// When samples count: sends stamped inside [startUs, endUs). Set once by the coordinator.
struct Window {
    std::atomic<int64_t> startUs{0};
    std::atomic<int64_t> endUs{0};
    bool Contains(int64_t us) const { return us >= startUs.load(std::memory_order_relaxed) && us < endUs.load(std::memory_order_relaxed); }
};

}  // namespace sa::loadgen
