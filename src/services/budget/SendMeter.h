#pragma once
// How many bytes one peer still has waiting in ENet's queues: every packet sent through the meter is
// counted until ENet frees it (an unreliable one once it left, a reliable one once it was acknowledged).
// A peer that cannot keep up shows here first, so its sender can cut it off before it eats the memory.
#include <cstddef>
#include <span>

#include <enet/enet.h>

namespace sa::budget {

class SendMeter {
public:
    SendMeter();
    ~SendMeter();  // packets still queued keep their count alive until ENet frees them
    SendMeter(SendMeter&& other) noexcept;
    SendMeter& operator=(SendMeter&& other) noexcept;
    SendMeter(const SendMeter&) = delete;
    SendMeter& operator=(const SendMeter&) = delete;

    // Bytes handed to ENet for this peer and not yet freed.
    std::size_t QueuedBytes() const;
    // Sends the bytes on the channel (reliable when asked), counted; false when ENet refuses them.
    bool Send(ENetPeer* peer, enet_uint8 channel, std::span<const char> bytes, bool reliable);

private:
    struct Count;
    static void OnPacketFreed(ENetPacket* packet);
    Count* _count = nullptr;
};

}  // namespace sa::budget
