#pragma once
// What one chat node hands another through the cluster bridge: a kind, the chat event itself in the
// service's own wire encoding, and for a status update the channels its user is in (so a node that
// hears it once per shared channel tells each of its members once). Decoding is for outside input.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/chat/ChatProtocol.h"

namespace sa::chat {

struct BusPayload {
    enum class Kind : char {
        Line = 'M',      // a channel message (MessagesEvent with one line)
        Private = 'P',   // PrivateMessageEvent for the user the delivery names
        Status = 'S',    // StatusUpdateEvent to the members of the channel it came on
        Joined = 'J',    // UserSubscribedEvent
        Left = 'L',      // UserUnsubscribedEvent
        Replaced = 'R',  // the user connected on another node: this node lets its session go
    };
    Kind kind = Kind::Line;
    std::vector<std::string> channels;  // Status only
    ChatEvent event;
};

std::string EncodeBusPayload(const BusPayload& payload);
// Nullopt when the bytes are not a payload of the kind they claim.
std::optional<BusPayload> DecodeBusPayload(std::string_view bytes);

}  // namespace sa::chat
