/*
 * Samples oversleep on a thread of its own; Stop joins that thread, so the histogram needs no lock
 * when read afterwards.
 */
#include "WakeProbe.h"

#include <chrono>

#include "Traffic.h"

namespace sa::loadgen {
namespace {
constexpr int64_t kSleepUs = 1000;
}  // namespace

void WakeProbe::Start(const int64_t startUs) {
    if (_thread.joinable()) return;
    _stop = false;
    _thread = std::thread([this, startUs] { Run(startUs); });
}

void WakeProbe::Stop() {
    if (!_thread.joinable()) return;
    _stop = true;
    _thread.join();
}

void WakeProbe::Run(const int64_t startUs) {
    while (!_stop) {
        const int64_t before = NowUs();
        std::this_thread::sleep_for(std::chrono::microseconds(kSleepUs));
        // A sleep that took 1080 us is 80 late; a negative result is stored as 0.
        const int64_t late = NowUs() - before - kSleepUs;
        if (before >= startUs) _lateness.Add(late < 0 ? 0 : late);
    }
}

}  // namespace sa::loadgen
