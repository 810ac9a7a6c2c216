#pragma once
// Keeps the part of an ENet host's peer table that ENet walks (twice per service call) near the
// load: the host is created with room for every peer it may ever hold, but only the first slots are
// in use while few peers are connected, and the table grows well before they run out.
#include <cstddef>

#include "net/wire/Enet.h"

namespace sa::rooms {

class PeerTable {
public:
    static constexpr std::size_t kSmallest = 64;

    // The host's full table is its capacity; it starts at kSmallest slots (or the capacity).
    PeerTable(ENetHost* host, std::size_t capacity);
    // Every slot back in use, as the host was made (before it is destroyed).
    ~PeerTable();
    PeerTable(const PeerTable&) = delete;
    PeerTable& operator=(const PeerTable&) = delete;

    // Grows to twice what is in use when slots run short, and shrinks back when the upper slots
    // are all free; `inUse` counts every peer that holds a slot (connected or connecting).
    void Fit(std::size_t inUse);
    std::size_t Slots() const;

private:
    bool UpperSlotsFree(std::size_t from) const;

    ENetHost* _host;
    std::size_t _capacity;
};

}  // namespace sa::rooms
