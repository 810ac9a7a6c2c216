/*
 * Turns one chat message into packet bytes and packet bytes back into a list of messages, with one
 * pair of templates serving both operations and events. Decoding tries the variant's alternatives
 * in order until a kType matches the type just read, and hands back either the whole list or
 * nothing.
 */
#include "net/chat/ChatProtocol.h"

namespace sa::chat {

namespace {

template <typename Variant>
std::vector<char> Encode(const Variant& message) {
    return std::visit([](const auto& m) { return wire::Encode(m); }, message);
}

// Reads the current message into the alternative whose kType is `type`.
template <typename Variant, std::size_t I = 0>
bool ReadAlternative(wire::PacketReader& reader, const std::uint8_t type, std::vector<Variant>& out) {
    // Every alternative has been tried. An event type such as 96 in a packet of operations gets
    // here after six mismatches.
    if constexpr (I == std::variant_size_v<Variant>) {
        reader.Fail();
        return false;
    } else {
        using Message = std::variant_alternative_t<I, Variant>;
        if (type != Message::kType) return ReadAlternative<Variant, I + 1>(reader, type, out);
        Message message;
        if (!reader.Read(message)) return false;
        out.emplace_back(std::move(message));
        return true;
    }
}

template <typename Variant>
std::optional<std::vector<Variant>> Decode(const std::span<const std::uint8_t> packet) {
    if (packet.empty()) return std::nullopt;
    wire::PacketReader reader(packet.data(), packet.size());
    std::vector<Variant> messages;
    std::uint8_t type = 0;
    while (reader.Next(type)) {
        if (!ReadAlternative(reader, type, messages)) return std::nullopt;
    }
    // The loop above can also end because reading failed, so messages already collected are
    // dropped here.
    if (reader.Failed()) return std::nullopt;
    return messages;
}

}  // namespace

std::vector<char> EncodeOp(const ChatOp& op) { return Encode(op); }
std::optional<std::vector<ChatOp>> DecodeOps(const std::span<const std::uint8_t> packet) {
    return Decode<ChatOp>(packet);
}

std::vector<char> EncodeEvent(const ChatEvent& event) { return Encode(event); }
std::optional<std::vector<ChatEvent>> DecodeEvents(const std::span<const std::uint8_t> packet) {
    return Decode<ChatEvent>(packet);
}

}  // namespace sa::chat
