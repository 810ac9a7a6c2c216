#include "services/rooms/PeerTable.h"

#include <algorithm>

namespace sa::rooms {

PeerTable::PeerTable(ENetHost* host, const std::size_t capacity) : _host(host), _capacity(capacity) {
    if (_host != nullptr) _host->peerCount = std::min(_capacity, kSmallest);
}

PeerTable::~PeerTable() {
    if (_host != nullptr) _host->peerCount = _capacity;
}

std::size_t PeerTable::Slots() const { return _host == nullptr ? 0 : _host->peerCount; }

void PeerTable::Fit(const std::size_t inUse) {
    if (_host == nullptr) return;
    const std::size_t slots = _host->peerCount;
    // Grown at three quarters, so a burst of connects finds free slots (ENet ignores a connect when
    // none is free, and the client resends it).
    if (inUse * 4 >= slots * 3 && slots < _capacity) {
        _host->peerCount = std::min(_capacity, std::max(slots * 2, inUse * 2));
        return;
    }
    // Shrunk to half only when a quarter is in use and every slot above the half is free.
    const std::size_t half = std::max(kSmallest, slots / 2);
    if (half < slots && inUse * 4 < slots && UpperSlotsFree(half)) _host->peerCount = half;
}

bool PeerTable::UpperSlotsFree(const std::size_t from) const {
    for (std::size_t i = from; i < _host->peerCount; ++i) {
        if (_host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) return false;
    }
    return true;
}

}  // namespace sa::rooms
