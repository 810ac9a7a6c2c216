/*
 * Batches encoded messages by session and channel. Append fills an open packet, Close moves it to
 * the ready queue, and TakePackets closes what is left and gives the queue away.
 */
#include "services/rooms/Outbox.h"

namespace sa::rooms {

void Outbox::Append(SessionId to, wire::Channel channel, const std::vector<char>& encoded) {
    auto& writer = _open[to][channel];
    // Checked before appending, since a batch still below kBatchBytes may meet a message too large
    // to share its packet.
    if (!writer.Empty() && writer.Size() + encoded.size() > wire::limits::kMaxPacketBytes) Close(to, channel, writer);
    writer.AppendEncoded(encoded);
    if (writer.Size() >= kBatchBytes) Close(to, channel, writer);
}

void Outbox::Close(SessionId to, wire::Channel channel, wire::PacketWriter& writer) {
    if (writer.Empty()) return;
    const std::size_t messages = writer.Count();
    _ready.push_back({to, channel, writer.Take(), messages});
}

std::vector<Outbox::Packet> Outbox::TakePackets() {
    for (auto& [to, writers] : _open) {
        for (std::size_t c = 0; c < writers.size(); ++c) Close(to, static_cast<wire::Channel>(c), writers[c]);
    }
    return std::exchange(_ready, {});
}

void Outbox::Forget(SessionId to) {
    _open.erase(to);
    std::erase_if(_ready, [to](const Packet& p) { return p.to == to; });
}

}  // namespace sa::rooms
