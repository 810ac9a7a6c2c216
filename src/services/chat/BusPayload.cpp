/*
 * Packs a bus payload into a flat byte string and reads it back, giving nothing when a length, the
 * kind or the event does not fit. The channel list is carried for any kind, and ChatService also
 * uses it to name the sending node in a Replaced payload.
 */
#include "services/chat/BusPayload.h"

#include <cstdint>

#include "net/chat/ChatLimits.h"

namespace sa::chat {

namespace {

// Channels a status payload may list: a user is never in more than a handful.
constexpr std::size_t kMaxListedChannels = 64;

// Ties each kind to one event type, so code that switches on the kind can call std::get on the
// event without it throwing.
bool Matches(const BusPayload::Kind kind, const ChatEvent& event) {
    switch (kind) {
        case BusPayload::Kind::Line: return std::holds_alternative<MessagesEvent>(event);
        case BusPayload::Kind::Private: return std::holds_alternative<PrivateMessageEvent>(event);
        case BusPayload::Kind::Status: return std::holds_alternative<StatusUpdateEvent>(event);
        case BusPayload::Kind::Joined: return std::holds_alternative<UserSubscribedEvent>(event);
        case BusPayload::Kind::Left: return std::holds_alternative<UserUnsubscribedEvent>(event);
        case BusPayload::Kind::Replaced: return std::holds_alternative<AuthenticatedEvent>(event);
    }
    return false;
}

// Checked before the byte is cast to Kind; a new kind has to be added here and in Matches, or
// decoding refuses it.
bool KnownKind(const char c) {
    for (const char k : {'M', 'P', 'S', 'J', 'L', 'R'}) {
        if (c == k) return true;
    }
    return false;
}

}  // namespace

// kind, channel count, each channel as a 2-byte length and its bytes, then the encoded event.
std::string EncodeBusPayload(const BusPayload& payload) {
    std::string out(1, static_cast<char>(payload.kind));
    // Channels past the 64th are left out, which also keeps the count within its single byte.
    const std::size_t count = std::min(payload.channels.size(), kMaxListedChannels);
    out.push_back(static_cast<char>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& name = payload.channels[i];
        const std::size_t size = std::min<std::size_t>(name.size(), 0xffff);
        // High byte first: a name of 300 bytes is written as 1, 44, since 1 * 256 + 44 = 300.
        out.push_back(static_cast<char>(size >> 8));
        out.push_back(static_cast<char>(size & 0xff));
        out.append(name, 0, size);
    }
    const std::vector<char> event = EncodeEvent(payload.event);
    out.append(event.begin(), event.end());
    return out;
}

std::optional<BusPayload> DecodeBusPayload(const std::string_view bytes) {
    if (bytes.size() < 2 || !KnownKind(bytes[0])) return std::nullopt;
    BusPayload payload;
    payload.kind = static_cast<BusPayload::Kind>(bytes[0]);
    const auto count = static_cast<std::uint8_t>(bytes[1]);
    if (count > kMaxListedChannels) return std::nullopt;
    std::size_t at = 2;
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes.size() < at + 2) return std::nullopt;
        // Each byte goes through uint8_t first, because a signed char of 0x80 or more would spread
        // its sign over the whole size.
        const std::size_t size = (static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[at])) << 8) |
                                 static_cast<std::uint8_t>(bytes[at + 1]);
        at += 2;
        if (bytes.size() < at + size) return std::nullopt;
        payload.channels.emplace_back(bytes.substr(at, size));
        at += size;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data()) + at;
    std::optional<std::vector<ChatEvent>> events = DecodeEvents({data, bytes.size() - at});
    // Exactly one event must follow the channels, and it must be of the claimed kind.
    if (!events || events->size() != 1 || !Matches(payload.kind, events->front())) return std::nullopt;
    payload.event = std::move(events->front());
    return payload;
}

}  // namespace sa::chat
