#include "net/chat/ChatProtocol.h"

namespace sa::chat {

namespace {

template <typename Variant>
std::vector<std::uint8_t> Encode(const Variant& message) {
    ChatWriter writer;
    std::int32_t code = static_cast<std::int32_t>(message.index()) + 1;
    writer.Int(code, 1, static_cast<std::int32_t>(std::variant_size_v<Variant>));
    std::visit([&writer](const auto& m) {
        auto copy = m;  // Serialize takes a mutable reference because the same function reads
        Serialize(writer, copy);
    }, message);
    return writer.Take();
}

// Reads the alternative whose index is `index` when it equals I, else tries the next one.
template <typename Variant, std::size_t I = 0>
std::optional<Variant> ReadAlternative(ChatReader& reader, const std::size_t index) {
    if constexpr (I == std::variant_size_v<Variant>) {
        return std::nullopt;
    } else {
        if (index != I) return ReadAlternative<Variant, I + 1>(reader, index);
        std::variant_alternative_t<I, Variant> message;
        if (!Serialize(reader, message) || !reader.AtEnd()) return std::nullopt;
        return Variant(std::move(message));
    }
}

template <typename Variant>
std::optional<Variant> Decode(const std::span<const std::uint8_t> packet) {
    if (packet.empty() || packet.size() > kMaxPacketBytes) return std::nullopt;
    ChatReader reader(packet);
    std::int32_t code = 0;
    if (!reader.Int(code, 1, static_cast<std::int32_t>(std::variant_size_v<Variant>))) return std::nullopt;
    return ReadAlternative<Variant>(reader, static_cast<std::size_t>(code - 1));
}

}  // namespace

std::vector<std::uint8_t> EncodeOp(const ChatOp& op) { return Encode(op); }
std::optional<ChatOp> DecodeOp(const std::span<const std::uint8_t> packet) { return Decode<ChatOp>(packet); }

std::vector<std::uint8_t> EncodeEvent(const ChatEvent& event) { return Encode(event); }
std::optional<ChatEvent> DecodeEvent(const std::span<const std::uint8_t> packet) { return Decode<ChatEvent>(packet); }

}  // namespace sa::chat
