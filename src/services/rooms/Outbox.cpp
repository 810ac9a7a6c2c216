#include "services/rooms/Outbox.h"

namespace sa::rooms {

void Outbox::Append(SessionId to, wire::Channel channel, const std::vector<char>& encoded) {
    Open& open = _open[to];
    if (!open.touched) {
        open.touched = true;
        _touched.push_back(to);
    }
    auto& writer = open.writers[channel];
    if (!writer.Empty() && writer.Size() + encoded.size() > wire::limits::kMaxPacketBytes) Close(to, channel, writer);
    writer.AppendEncoded(encoded);
    // Receivers refuse a packet of more messages than the wire allows, however small they are.
    if (writer.Size() >= kBatchBytes || writer.Count() >= wire::limits::kMaxMessagesPerPacket) Close(to, channel, writer);
}

void Outbox::Close(SessionId to, wire::Channel channel, wire::PacketWriter& writer) {
    if (writer.Empty()) return;
    const std::size_t messages = writer.Count();
    _ready.push_back({to, channel, writer.Take(), messages});
}

std::vector<Outbox::Packet> Outbox::TakePackets() {
    for (const SessionId to : _touched) {
        const auto it = _open.find(to);
        if (it == _open.end()) continue;  // forgotten since
        it->second.touched = false;
        auto& writers = it->second.writers;
        for (std::size_t c = 0; c < writers.size(); ++c) Close(to, static_cast<wire::Channel>(c), writers[c]);
    }
    _touched.clear();
    return std::exchange(_ready, {});
}

void Outbox::Forget(SessionId to) {
    _open.erase(to);
    std::erase_if(_ready, [to](const Packet& p) { return p.to == to; });
}

}  // namespace sa::rooms
