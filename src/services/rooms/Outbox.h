#pragma once
// Messages the rooms service queues for its peers during one pass of its loop; each peer's messages
// are batched into packets per channel, never over the wire's packet bound.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "net/wire/Enet.h"
#include "net/wire/Packet.h"

namespace sa::rooms {

using SessionId = uint64_t;

class Outbox {
public:
    struct Packet {
        SessionId to;
        wire::Channel channel;
        std::vector<char> bytes;
        std::size_t messages;
    };

    template <typename Msg>
    void Send(SessionId to, wire::Channel channel, const Msg& message) {
        Append(to, channel, wire::Encode(message));
    }
    // Queues a message encoded once for several receivers.
    void Append(SessionId to, wire::Channel channel, const std::vector<char>& encoded);
    // Closes every open batch and hands out all packets in queue order.
    std::vector<Packet> TakePackets();
    // Whether anything waits to be handed out.
    bool Pending() const { return !_touched.empty() || !_ready.empty(); }
    // Forgets what is queued for a session that has gone.
    void Forget(SessionId to);

private:
    static constexpr std::size_t kBatchBytes = 1200;  // about one datagram
    void Close(SessionId to, wire::Channel channel, wire::PacketWriter& writer);

    struct Open {
        std::array<wire::PacketWriter, wire::kChannelCount> writers;
        bool touched = false;
    };
    std::unordered_map<SessionId, Open> _open;
    // Sessions written to since the last TakePackets, so a pass visits those and not every session.
    std::vector<SessionId> _touched;
    std::vector<Packet> _ready;
};

}  // namespace sa::rooms
