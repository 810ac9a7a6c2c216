#pragma once
// Packets of the chat connection over the shared wire codec. A packet holds one or more messages;
// decoding is for peer input and refuses the whole packet when any message is unknown, mistyped, out
// of bounds or the packet is oversized.
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "net/chat/ChatMessages.h"

namespace sa::chat {

using ChatOp = std::variant<AuthenticateOp, SubscribeOp, UnsubscribeOp, PublishOp, PrivateMessageOp, SetStatusOp>;
using ChatEvent = std::variant<AuthenticatedEvent, SubscribedEvent, UnsubscribedEvent, MessagesEvent,
                               PrivateMessageEvent, StatusUpdateEvent, UserSubscribedEvent, UserUnsubscribedEvent,
                               ErrorEvent>;

std::vector<char> EncodeOp(const ChatOp& op);
std::optional<std::vector<ChatOp>> DecodeOps(std::span<const std::uint8_t> packet);

std::vector<char> EncodeEvent(const ChatEvent& event);
std::optional<std::vector<ChatEvent>> DecodeEvents(std::span<const std::uint8_t> packet);

// Why a chat connection ended, carried as ENet's disconnect value. 0..4 mean what the shared wire's
// DisconnectCode means; the rest say more about the chat service's own reasons.
enum class ChatDisconnectCode : std::uint32_t {
    None = 0,              // ENet's own timeout
    ClientLogic = 1,       // the client asked to disconnect
    WrongAppId = 2,        // refused at authentication
    RuleBroken = 3,
    ServerShutdown = 4,
    ReplacedByNewer = 16,  // the same user id connected again
    ServerFull = 17,
    NotAuthenticated = 18, // an operation before authentication, or none in time
    Malformed = 19,
    RateLimited = 20,
    TooSlow = 21,          // the peer did not take what it was sent fast enough
};

}  // namespace sa::chat
