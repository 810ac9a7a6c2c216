/*
 * Turns the merged figures of a run into a single line of JSON. Latencies, rates and the connect
 * time are rounded, while counters are written as they are. The summary fields are assigned first
 * so that they also lead the line.
 */
#include "LoadResult.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace sa::loadgen {
namespace {
// Decimal places that print as written (0.123, not 0.12300000000000001).
double Round(double value, int places) {
    // For 0.12345 and 3 places, 123.45 is rounded to 123 and divided back to 0.123.
    const double k = std::pow(10.0, places);
    return std::round(value * k) / k;
}
}  // namespace

double LoadResult::MessagesPerSecond() const {
    // Guards the division; the divisor is the streaming time asked for, not a measured one.
    if (seconds <= 0) return 0;
    return static_cast<double>(stats.statesReceived + stats.rpcsReceived) / seconds;
}

std::string ToJsonLine(const LoadResult& r) {
    const TrafficStats& s = r.stats;
    // The ordered variant keeps the order of assignment, where plain json would sort the keys by
    // name.
    nlohmann::ordered_json j;
    j["clients"] = r.clients;
    j["msgs_per_s"] = Round(r.MessagesPerSecond(), 1);
    j["latency_ms_p50"] = Round(s.rpcLatency.PercentileMs(0.50), 3);
    j["latency_ms_p99"] = Round(s.rpcLatency.PercentileMs(0.99), 3);
    j["errors"] = s.Errors();
    j["mode"] = r.mode;
    j["ready"] = r.ready;
    j["seconds"] = r.seconds;
    j["rate"] = r.rate;
    j["connect_s"] = Round(r.connectSeconds, 2);
    j["latency_ms_max"] = Round(s.rpcLatency.MaxMs(), 3);
    j["stream_latency_ms_p50"] = Round(s.stateLatency.PercentileMs(0.50), 3);
    j["stream_latency_ms_p99"] = Round(s.stateLatency.PercentileMs(0.99), 3);
    j["stream_latency_ms_max"] = Round(s.stateLatency.MaxMs(), 3);
    j["states_sent"] = s.statesSent;
    j["rpcs_sent"] = s.rpcsSent;
    j["states_received"] = s.statesReceived;
    j["rpcs_received"] = s.rpcsReceived;
    j["states_lost"] = s.statesLost;
    j["wake_late_ms_p99"] = Round(r.wakeLateness.PercentileMs(0.99), 3);
    j["wake_late_ms_max"] = Round(r.wakeLateness.MaxMs(), 3);
    // Each inner pair starts with a string, so the list becomes a nested object, not an array.
    j["error_kinds"] = {{"connect_failures", s.connectFailures}, {"refused", s.refused},
                        {"drops", s.drops},                       {"timeouts", s.timeouts},
                        {"rpcs_lost", s.rpcsLost},                {"rpcs_out_of_order", s.rpcsOutOfOrder},
                        {"silent_peers", s.silentPeers}};
    // Without an indent argument dump writes no line breaks.
    return j.dump();
}

}  // namespace sa::loadgen
