/*
 * Turns the stamped messages of other players into latency samples and loss counts. OnState and
 * OnPing read the stamp, find the sender's record, compare its last sequence number with the new
 * one, then add a sample if the send fell inside the window. Finish must run once, after the last
 * message: it adds the losses at the end of a stream, which no later ping reveals.
 */
#include "Receiver.h"

#include <algorithm>

namespace sa::loadgen {

Receiver::Peer& Receiver::Find(int32_t sender) {
    const auto it = std::find_if(_peers.begin(), _peers.end(), [&](const Peer& p) { return p.sender == sender; });
    if (it != _peers.end()) return *it;
    // Zeros make 1 the first number expected. The returned reference holds until the next
    // push_back.
    _peers.push_back(Peer{sender, 0, 0});
    return _peers.back();
}

void Receiver::OnState(const WireValues& values) {
    const int64_t now = NowUs();
    const auto stamp = ReadStamp(values);
    if (!stamp || stamp->sender == _self) return;
    Peer& peer = Find(stamp->sender);
    // Newest wins on the stream channel: an older tick never arrives after a newer one.
    if (stamp->seq > peer.lastState + 1) _stats.statesLost += static_cast<uint64_t>(stamp->seq - peer.lastState - 1);
    peer.lastState = std::max(peer.lastState, stamp->seq);
    // Gaps are counted before this check, so the sequence numbers keep up outside the window too.
    if (!_window.Contains(stamp->sentUs)) return;
    ++_stats.statesReceived;
    _stats.stateLatency.Add(now - stamp->sentUs);
}

void Receiver::OnPing(const WireValues& args) {
    const int64_t now = NowUs();
    const auto stamp = ReadStamp(args);
    // The sender's own call runs at once on the sender; only remote arrivals are measured.
    if (!stamp || stamp->sender == _self) return;
    Peer& peer = Find(stamp->sender);
    // With lastPing 4, a ping numbered 7 adds 2 lost; a repeated or older number counts as out of
    // order.
    if (stamp->seq > peer.lastPing + 1) _stats.rpcsLost += static_cast<uint64_t>(stamp->seq - peer.lastPing - 1);
    else if (stamp->seq <= peer.lastPing) ++_stats.rpcsOutOfOrder;
    peer.lastPing = std::max(peer.lastPing, stamp->seq);
    if (!_window.Contains(stamp->sentUs)) return;
    ++_stats.rpcsReceived;
    _stats.rpcLatency.Add(now - stamp->sentUs);
}

void Receiver::Finish(const std::vector<int32_t>& lastPingSeq, int expectedPeers) {
    for (const Peer& p : _peers) {
        if (p.sender < 0 || static_cast<std::size_t>(p.sender) >= lastPingSeq.size()) continue;
        const int32_t sent = lastPingSeq[static_cast<std::size_t>(p.sender)];
        if (sent > p.lastPing) _stats.rpcsLost += static_cast<uint64_t>(sent - p.lastPing);
    }
    // A peer heard only through states still counts as silent.
    const auto heard = static_cast<int>(std::count_if(_peers.begin(), _peers.end(), [](const Peer& p) { return p.lastPing > 0; }));
    if (expectedPeers > heard) _stats.silentPeers += static_cast<uint64_t>(expectedPeers - heard);
}

}  // namespace sa::loadgen
