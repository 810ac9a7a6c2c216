#include "services/budget/SendMeter.h"

#include <utility>

namespace sa::budget {

// Shared by the meter and its packets in flight; the last of them frees it. ENet runs on one thread
// per host, so plain counters suffice.
struct SendMeter::Count {
    std::size_t bytes = 0;
    std::size_t packets = 0;
    bool meterGone = false;
};

SendMeter::SendMeter() : _count(new Count) {}

SendMeter::~SendMeter() {
    if (_count == nullptr) return;
    if (_count->packets == 0) delete _count;
    else _count->meterGone = true;
}

SendMeter::SendMeter(SendMeter&& other) noexcept : _count(std::exchange(other._count, nullptr)) {}

SendMeter& SendMeter::operator=(SendMeter&& other) noexcept {
    if (this != &other) {
        SendMeter old(std::move(*this));
        _count = std::exchange(other._count, nullptr);
    }
    return *this;
}

std::size_t SendMeter::QueuedBytes() const { return _count == nullptr ? 0 : _count->bytes; }

void SendMeter::OnPacketFreed(ENetPacket* packet) {
    auto* count = static_cast<Count*>(packet->userData);
    if (count == nullptr) return;
    count->bytes -= packet->dataLength;
    if (--count->packets == 0 && count->meterGone) delete count;
}

bool SendMeter::Send(ENetPeer* peer, const enet_uint8 channel, const std::span<const char> bytes, const bool reliable) {
    if (peer == nullptr || bytes.empty() || _count == nullptr) return false;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet == nullptr) return false;
    packet->userData = _count;
    packet->freeCallback = &SendMeter::OnPacketFreed;
    ++_count->packets;
    _count->bytes += packet->dataLength;
    if (enet_peer_send(peer, channel, packet) != 0) {
        enet_packet_destroy(packet);  // its callback takes the count back
        return false;
    }
    return true;
}

}  // namespace sa::budget
