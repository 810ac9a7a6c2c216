#pragma once
// Packets of the chat connection: a message code followed by the message's fields. Decoding is for
// peer input and refuses anything oversized, mistyped, out of range or with trailing bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "net/chat/ChatMessages.h"

namespace sa::chat {

std::vector<std::uint8_t> EncodeOp(const ChatOp& op);
std::optional<ChatOp> DecodeOp(std::span<const std::uint8_t> packet);

std::vector<std::uint8_t> EncodeEvent(const ChatEvent& event);
std::optional<ChatEvent> DecodeEvent(std::span<const std::uint8_t> packet);

// Why a connection ended; carried as the ENet disconnect value, so the other side can tell.
enum class ChatDisconnectCode : std::uint32_t {
    None = 0,
    ClientLogic = 1,        // the client asked to disconnect
    ServerShutdown = 2,
    WrongAppId = 3,
    NotAuthenticated = 4,   // an operation before authentication, or no authentication in time
    Malformed = 5,
    RateLimited = 6,
    ReplacedByNewer = 7,    // the same user id connected again
    ServerFull = 8,
    Oversized = 9,
};

}  // namespace sa::chat
