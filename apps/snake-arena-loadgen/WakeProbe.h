#pragma once
// How late a thread that sleeps wakes up on this machine while the load runs: a thread of its own sleeps
// 1 ms again and again and counts how much later than asked it woke. Every client's latency includes
// such a wake-up (its worker's, and a server thread's), so a p99 that rises while no core is busy shows
// here first: threads crowding their cores, or a virtual machine's host taking the cores away.
#include <atomic>
#include <cstdint>
#include <thread>

#include "LatencyHistogram.h"

namespace sa::loadgen {

class WakeProbe {
public:
    WakeProbe() = default;
    ~WakeProbe() { Stop(); }
    WakeProbe(const WakeProbe&) = delete;
    WakeProbe& operator=(const WakeProbe&) = delete;

    // Counts from startUs until Stop() (both on NowUs()'s clock).
    void Start(int64_t startUs);
    void Stop();
    // How late past each 1 ms sleep it woke; read after Stop().
    const LatencyHistogram& Lateness() const { return _lateness; }

private:
    void Run(int64_t startUs);

    std::thread _thread;
    std::atomic<bool> _stop{false};
    LatencyHistogram _lateness;
};

}  // namespace sa::loadgen
