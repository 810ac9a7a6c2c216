/*
 * Runs a whole load from the calling thread: it splits the clients over workers, waits for them to
 * settle, opens the streaming window and adds up the figures. One RunControl links the threads,
 * carrying the settled count up from the workers and the phase and window down to them. Worker
 * figures are read only after the join, so they need no lock.
 */
#include "LoadRun.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "LoadWorker.h"
#include "WakeProbe.h"

namespace sa::loadgen {
namespace {

constexpr int64_t kWindowLeadUs = 200'000;  // workers see the window before its first tick

void SleepUntil(int64_t us) {
    const int64_t now = NowUs();
    if (us > now) std::this_thread::sleep_for(std::chrono::microseconds(us - now));
}

}  // namespace

LoadResult RunLoad(const LoadOptions& options, const PhaseHook& onPhase) {
    LoadResult result;
    result.mode = options.echo ? "echo" : "rooms";
    result.clients = options.clients;
    result.seconds = options.seconds;
    result.rate = options.rate;

    const RoomsTarget target{options.server, options.appId, options.gameVersion,
                             static_cast<uint8_t>(std::clamp(options.roomSize, 1, 64))};
    RunControl control;
    // No more threads than clients, so each worker has at least one.
    const int threads = std::clamp(options.threads, 1, options.clients);
    std::vector<std::unique_ptr<LoadWorker>> workers;
    int first = 0;
    for (int t = 0; t < threads; ++t) {
        // 10 clients on 4 threads are split 3, 3, 2 and 2, in consecutive index ranges.
        const int count = options.clients / threads + (t < options.clients % threads ? 1 : 0);
        workers.push_back(std::make_unique<LoadWorker>(options, target, first, count, control));
        first += count;
    }

    const int64_t connectStart = NowUs();
    std::vector<std::thread> running;
    // The lambda refers to an element of workers, so that vector must not change until the threads
    // are joined.
    for (auto& w : workers) running.emplace_back([&w] { w->Run(); });

    const int64_t deadline = connectStart + ConnectTimeoutS(options) * 1'000'000LL;
    while (control.settled.load() < options.clients && NowUs() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    result.connectSeconds = static_cast<double>(NowUs() - connectStart) / 1e6;

    const int64_t start = NowUs() + kWindowLeadUs;
    control.window.startUs = start;
    control.window.endUs = start + options.seconds * 1'000'000LL;
    // Set after the window times: a worker that sees the streaming phase reads the window straight
    // away and must find both filled in.
    control.phase = RunControl::kStreaming;

    // Read once, so both hook calls report the same number even if a client settles late.
    const int settled = control.settled.load();
    WakeProbe probe;
    probe.Start(start);
    SleepUntil(start);
    if (onPhase) onPhase(PhaseInfo{"streaming", settled, result.connectSeconds});
    SleepUntil(control.window.endUs.load());
    probe.Stop();
    result.wakeLateness = probe.Lateness();
    if (onPhase) onPhase(PhaseInfo{"streamed", settled, result.connectSeconds});

    for (auto& t : running) t.join();

    std::vector<int32_t> lastPingSeq(static_cast<std::size_t>(options.clients), 0);
    // A receiver may hear senders of other workers, so the table must hold every worker's last
    // ping numbers before the first Finish compares against it.
    for (const auto& w : workers) w->ExportLastPings(lastPingSeq);
    for (auto& w : workers) {
        w->Finish(lastPingSeq);
        result.stats.Merge(w->Stats());
        result.ready += w->ReadyAtStart();
    }
    return result;
}

}  // namespace sa::loadgen
