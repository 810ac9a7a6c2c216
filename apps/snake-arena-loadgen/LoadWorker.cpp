/*
 * Takes one thread's clients through connecting, streaming, draining and leaving. In each phase
 * the thread spends its idle time in Wait, which pumps the clients whose sockets have data and
 * gives the others a regular turn through PumpSlice. Epoll and the send schedule know a client by
 * its position in this worker, while stamps and the ping table use its index across the whole run.
 * ExportLastPings and Finish belong after Run has returned.
 */
#include "LoadWorker.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

#include "EchoLoadClient.h"

namespace sa::loadgen {
namespace {
constexpr int64_t kPumpAllEveryUs = 50'000;  // ENet's resends, pings and timeouts need a regular service
// ... given a slice of the clients at a time, so a thread of many clients never stalls for a whole
// round (its other clients' arrivals would wait, and count as the service's latency).
constexpr std::size_t kPumpSlices = 10;
// The longest pause between two looks at the connect ramp, or at which clients have closed.
constexpr int64_t kConnectWaitUs = 5'000;
// Leaving may take 1.5 s; after that the phase ends with whatever is still open.
constexpr int64_t kStopGraceUs = 1'500'000;
}  // namespace

LoadWorker::LoadWorker(const LoadOptions& options, const RoomsTarget& target, int firstIndex, int count,
                       RunControl& control)
    : _options(options), _target(target), _control(control), _first(firstIndex), _slots(static_cast<std::size_t>(count)) {
    for (std::size_t i = 0; i < _slots.size(); ++i) _slots[i].index = _first + static_cast<int32_t>(i);
    _epoll = epoll_create1(EPOLL_CLOEXEC);
}

LoadWorker::~LoadWorker() {
    _slots.clear();  // clients first: their sockets leave the epoll set as they close
    if (_epoll >= 0) close(_epoll);
}

void LoadWorker::Run() {
    ConnectPhase();
    StreamPhase();
    PumpUntil(_control.window.endUs.load() + _options.drainMs * 1000LL);
    for (Slot& s : _slots) {
        // Asked while the clients are still connected, because Finish needs the number after
        // StopPhase has made them leave.
        if (s.streaming && s.client && !s.client->Failed()) s.expectedPeers = s.client->ExpectedPeers();
    }
    StopPhase();
}

void LoadWorker::Begin(Slot& slot, std::size_t local) {
    // Made before the client, which is handed a reference to it. Slot also declares it first, so
    // the client is destroyed before its receiver.
    slot.receiver = std::make_unique<Receiver>(slot.index, _stats, _control.window);
    const std::string& server = ServerFor(_options, slot.index);
    if (_options.echo) {
        slot.client = std::make_unique<EchoLoadClient>(slot.index, server, _stats, *slot.receiver);
    } else {
        // A copy for this client: all workers share _target, and the address differs from room to
        // room.
        RoomsTarget target = _target;
        target.address = server;
        slot.client = std::make_unique<RoomsLoadClient>(slot.index, target, _stats, *slot.receiver);
    }
    if (!slot.client->Start()) return;
    const int fd = slot.client->Socket();
    if (fd < 0 || _epoll < 0) return;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = local;
    epoll_ctl(_epoll, EPOLL_CTL_ADD, fd, &ev);
}

void LoadWorker::Watch(Slot& slot, const std::size_t local) {
    if (slot.watchedInRoom || !slot.client || !slot.client->Ready()) return;
    // Set before the socket is checked, so a slot is tried only once, whatever comes of it.
    slot.watchedInRoom = true;
    const int fd = slot.client->Socket();
    if (fd < 0 || _epoll < 0) return;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = local;
    epoll_ctl(_epoll, EPOLL_CTL_ADD, fd, &ev);  // EEXIST when it is still the first socket
}

void LoadWorker::ConnectPhase() {
    // This thread's share of the ramp: 1000 connects per second over 4 threads is 250, or one
    // every 4 ms, and never less than one per second.
    const double perSecond = std::max(1.0, static_cast<double>(_options.connectsPerSecond) / std::max(1, _options.threads));
    const int64_t start = NowUs();
    std::size_t next = 0;
    while (_control.phase.load() == RunControl::kConnecting) {
        const int64_t now = NowUs();
        // Due times count from the start, so a late pass catches up on every connect it missed. At
        // 250 per second, slot 10 is due at 40 ms.
        while (next < _slots.size() && start + static_cast<int64_t>(static_cast<double>(next) * 1e6 / perSecond) <= now) {
            Begin(_slots[next], next);
            ++next;
        }
        Wait(now + kConnectWaitUs);
        CountSettled();
    }
    // Whoever is not in a room now does not stream.
    for (Slot& s : _slots) {
        if (s.client && s.client->Ready()) {
            s.streaming = true;
            ++_readyAtStart;
        } else if (!s.client || !s.client->Failed()) {
            // Still undecided when streaming began, or never begun at all. Failed clients are left
            // out because their reason is already counted.
            ++_stats.timeouts;
        }
    }
}

void LoadWorker::CountSettled() {
    for (Slot& s : _slots) {
        if (!s.settled && s.client && (s.client->Ready() || s.client->Failed())) {
            // Marks the slot so that a client that becomes ready and fails later adds only one to
            // the shared count.
            s.settled = true;
            _control.settled.fetch_add(1);
        }
    }
}

void LoadWorker::StreamPhase() {
    const int64_t start = _control.window.startUs.load();
    const int64_t end = _control.window.endUs.load();
    const int64_t period = 1'000'000 / _options.rate;
    const auto n = static_cast<int64_t>(_options.clients);
    using Due = std::pair<int64_t, std::size_t>;
    // std::greater puts the earliest time on top. Each streaming slot has at most one entry, for
    // the sooner of its tick and its ping.
    std::priority_queue<Due, std::vector<Due>, std::greater<>> schedule;
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        Slot& s = _slots[i];
        if (!s.streaming) continue;
        // Spread over one period and one second, so the service sees a steady flow, not a burst per tick.
        s.nextStateUs = start + (s.index * period) / n;
        // With 4 clients at 20 ticks per second, client 1 starts its ticks 12.5 ms and its pings
        // 250 ms into the window.
        s.nextPingUs = start + (s.index * 1'000'000LL) / n;
        schedule.emplace(std::min(s.nextStateUs, s.nextPingUs), i);
    }
    for (;;) {
        int64_t now = NowUs();
        if (now >= end) break;
        // Nothing is sent once the window has closed, so nothing would move the schedule on either.
        while (!schedule.empty() && schedule.top().first <= now && now < end) {
            const std::size_t i = schedule.top().second;
            schedule.pop();
            Slot& s = _slots[i];
            // Already popped and not put back, so a failed client leaves the schedule for good.
            if (s.client->Failed()) continue;
            SendDue(s, now);
            schedule.emplace(std::min(s.nextStateUs, s.nextPingUs), i);
            // Read again after every send, so a long batch notices both the end of the window and
            // clients that have come due meanwhile.
            now = NowUs();
        }
        int64_t until = std::min(end, _nextPumpUs);
        if (!schedule.empty()) until = std::min(until, schedule.top().first);
        Wait(until);
    }
}

void LoadWorker::SendDue(Slot& s, int64_t now) {
    const int64_t period = 1'000'000 / _options.rate;
    // Keeps the low 32 bits of the microsecond clock, which repeat about every 71.6 minutes, so a
    // stamp is of use only as a difference.
    const auto sent = static_cast<int32_t>(now);
    // At 20 ticks per second, a tick due at 100 ms but handled at 230 ms is sent once and the next
    // is due at 250 ms, still on the original grid.
    if (s.nextStateUs <= now) {
        s.client->SendTransform(Stamp{s.index, ++s.stateSeq, sent});
        // A late wake-up skips the missed ticks rather than sending a burst.
        while (s.nextStateUs <= now) s.nextStateUs += period;
    }
    if (s.nextPingUs <= now) {
        // Numbers start at 1 and rise by one per ping, so the last one is also how many were sent,
        // and 0 means none.
        s.client->SendPing(Stamp{s.index, ++s.pingSeq, sent});
        while (s.nextPingUs <= now) s.nextPingUs += 1'000'000;
    }
    s.client->Flush();
}

void LoadWorker::PumpUntil(int64_t endUs) {
    while (NowUs() < endUs) Wait(std::min(endUs, _nextPumpUs));
}

void LoadWorker::StopPhase() {
    for (Slot& s : _slots) {
        // All are told to leave before the first wait, so they share one grace period.
        if (s.client) s.client->Stop();
    }
    const int64_t giveUp = NowUs() + kStopGraceUs;
    for (;;) {
        const bool allClosed = std::all_of(_slots.begin(), _slots.end(), [](const Slot& s) { return !s.client || s.client->Closed(); });
        if (allClosed || NowUs() >= giveUp) break;
        Wait(NowUs() + kConnectWaitUs);
    }
}

void LoadWorker::Wait(int64_t untilUs) {
    const int64_t now = NowUs();
    if (now >= _nextPumpUs) {
        PumpSlice();
        // One slice every 5 ms brings a full round of ten slices to 50 ms.
        _nextPumpUs = now + kPumpAllEveryUs / static_cast<int64_t>(kPumpSlices);
    }
    // At most 5 ms, so Wait can return well before untilUs and callers loop around it. A time
    // already past gives 0, which polls without sleeping.
    const int64_t waitUs = std::clamp<int64_t>(untilUs - now, 0, kPumpAllEveryUs / static_cast<int64_t>(kPumpSlices));
    epoll_event events[256];
    const timespec timeout{0, static_cast<long>(waitUs * 1000)};
    // Sockets beyond the 256 that fit stay readable and are reported by a later call.
    const int got = _epoll < 0 ? 0 : epoll_pwait2(_epoll, events, 256, &timeout, nullptr);
    // A failed or interrupted wait gives -1, which skips the loop.
    for (int e = 0; e < got; ++e) {
        const auto local = static_cast<std::size_t>(events[e].data.u64);
        if (local < _slots.size() && _slots[local].client) {
            _slots[local].client->Pump();
            _slots[local].pumpedUs = now;
        }
    }
}

void LoadWorker::PumpSlice() {
    // Rounded up so that ten slices reach everyone: 25 clients make slices of 3, and fewer than
    // ten make slices of 1.
    const std::size_t slice = (_slots.size() + kPumpSlices - 1) / kPumpSlices;
    const int64_t now = NowUs();
    for (std::size_t n = 0; n < slice && !_slots.empty(); ++n) {
        const std::size_t local = _nextPump;
        _nextPump = (_nextPump + 1) % _slots.size();
        Slot& s = _slots[local];
        if (!s.client || s.client->Closed()) continue;
        // A client its arrivals keep serviced needs no round of its own (a streaming one, mostly).
        if (s.watchedInRoom && now - s.pumpedUs < kPumpAllEveryUs) continue;
        s.client->Pump();
        s.pumpedUs = now;
        // Comes after the pump, since that is where a client may have just become ready.
        Watch(s, local);
    }
}

void LoadWorker::ExportLastPings(std::vector<int32_t>& lastPingSeq) const {
    for (const Slot& s : _slots) {
        // Workers hold separate index ranges, so each fills its own entries of the shared table.
        if (static_cast<std::size_t>(s.index) < lastPingSeq.size()) lastPingSeq[static_cast<std::size_t>(s.index)] = s.pingSeq;
    }
}

void LoadWorker::Finish(const std::vector<int32_t>& lastPingSeq) {
    for (Slot& s : _slots) {
        // Clients that never streamed or failed on the way are skipped, so no missing pings are
        // counted for them here.
        if (s.streaming && s.receiver && s.client && !s.client->Failed()) s.receiver->Finish(lastPingSeq, s.expectedPeers);
    }
}

}  // namespace sa::loadgen
