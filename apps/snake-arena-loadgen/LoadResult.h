#pragma once
// A run's figures, and the one JSON line the program prints.
#include <cstdint>
#include <string>

#include "LatencyHistogram.h"
#include "TrafficStats.h"

namespace sa::loadgen {

struct LoadResult {
    std::string mode;              // "rooms" or "echo"
    int clients = 0;               // asked for
    int ready = 0;                 // in a room (or group) when streaming began
    int seconds = 0;
    int rate = 0;
    double connectSeconds = 0;     // from the first connect until every client was ready (or gave up)
    TrafficStats stats;
    LatencyHistogram wakeLateness;  // how late a sleeping thread woke while streaming (see WakeProbe)

    // Messages delivered to clients per second of streaming (stream ticks and pings).
    double MessagesPerSecond() const;
};

// {"clients":..,"msgs_per_s":..,"latency_ms_p50":..,"latency_ms_p99":..,"errors":.., then details}.
// The latency is the pings' (reliable RPCs to all); the stream's has its own fields.
std::string ToJsonLine(const LoadResult& result);

}  // namespace sa::loadgen
