#pragma once
// Every message of the chat connection, each with the one Serialize function that both writes and
// reads it. Operations go from a client to the server; events go from the server to a client.
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "net/chat/ChatCodec.h"
#include "net/chat/ChatLimits.h"

namespace sa::chat {

inline constexpr std::int64_t kMaxMessageId = std::numeric_limits<std::int64_t>::max();

// ---- operations: client -> server ----

// First packet of every connection; nothing else is accepted before it.
struct AuthenticateOp {
    std::string appId;
    std::string appVersion;
    std::string userId;
};
template <typename S> bool Serialize(S& s, AuthenticateOp& m) {
    return s.String(m.appId, kMaxAppIdBytes, TextKind::Text) && s.String(m.appVersion, kMaxVersionBytes, TextKind::Text) &&
           s.String(m.userId, kMaxUserIdBytes, TextKind::Name);
}

// History: of the kept messages with an id above fromMessageId, the last historyCount (-1: all).
struct SubscribeOp {
    std::vector<std::string> channels;
    std::int64_t fromMessageId = 0;
    std::int32_t historyCount = -1;
};
template <typename S> bool Serialize(S& s, SubscribeOp& m) {
    return s.StringList(m.channels, kMaxChannelsPerOperation, kMaxChannelNameBytes, TextKind::Name) &&
           s.Int(m.fromMessageId, 0, kMaxMessageId) && s.Int(m.historyCount, -1, std::numeric_limits<std::int32_t>::max());
}

struct UnsubscribeOp {
    std::vector<std::string> channels;
};
template <typename S> bool Serialize(S& s, UnsubscribeOp& m) {
    return s.StringList(m.channels, kMaxChannelsPerOperation, kMaxChannelNameBytes, TextKind::Name);
}

struct PublishOp {
    std::string channel;
    std::string message;
};
template <typename S> bool Serialize(S& s, PublishOp& m) {
    return s.String(m.channel, kMaxChannelNameBytes, TextKind::Name) && s.String(m.message, kMaxTextBytes, TextKind::Text);
}

struct PrivateMessageOp {
    std::string target;
    std::string message;
};
template <typename S> bool Serialize(S& s, PrivateMessageOp& m) {
    return s.String(m.target, kMaxUserIdBytes, TextKind::Name) && s.String(m.message, kMaxTextBytes, TextKind::Text);
}

struct SetStatusOp {
    std::int32_t status = 0;
    bool hasMessage = false;
    std::string message;
};
template <typename S> bool Serialize(S& s, SetStatusOp& m) {
    return s.Int(m.status, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()) &&
           s.Bool(m.hasMessage) && s.String(m.message, kMaxTextBytes, TextKind::Text);
}

// The variant's order is the wire code (index + 1); append only.
using ChatOp = std::variant<AuthenticateOp, SubscribeOp, UnsubscribeOp, PublishOp, PrivateMessageOp, SetStatusOp>;

// ---- events: server -> client ----

// The connection is authenticated under this user id.
struct AuthenticatedEvent {
    std::string userId;
};
template <typename S> bool Serialize(S& s, AuthenticatedEvent& m) {
    return s.String(m.userId, kMaxUserIdBytes, TextKind::Name);
}

struct SubscribedEvent {
    std::vector<std::string> channels;
    std::vector<bool> results;  // index-aligned with channels
};
template <typename S> bool Serialize(S& s, SubscribedEvent& m) {
    return s.StringList(m.channels, kMaxChannelsPerOperation, kMaxChannelNameBytes, TextKind::Name) &&
           s.BoolList(m.results, kMaxChannelsPerOperation) && m.results.size() == m.channels.size();
}

struct UnsubscribedEvent {
    std::vector<std::string> channels;
};
template <typename S> bool Serialize(S& s, UnsubscribedEvent& m) {
    return s.StringList(m.channels, kMaxChannelsPerOperation, kMaxChannelNameBytes, TextKind::Name);
}

// Channel messages with consecutive ids from firstMessageId; `more` marks a history batch that the
// next batch of the same channel continues.
struct MessagesEvent {
    std::string channel;
    std::int64_t firstMessageId = 1;
    std::vector<std::string> senders;
    std::vector<std::string> messages;  // index-aligned with senders
    bool more = false;
};
template <typename S> bool Serialize(S& s, MessagesEvent& m) {
    return s.String(m.channel, kMaxChannelNameBytes, TextKind::Name) && s.Int(m.firstMessageId, 1, kMaxMessageId) &&
           s.StringList(m.senders, kMaxMessagesPerBatch, kMaxUserIdBytes, TextKind::Name) &&
           s.StringList(m.messages, kMaxMessagesPerBatch, kMaxTextBytes, TextKind::Text) &&
           m.messages.size() == m.senders.size() && s.Bool(m.more);
}

struct PrivateMessageEvent {
    std::string sender;
    std::string message;
    std::string channelName;  // "sender:target", the same on both ends
};
template <typename S> bool Serialize(S& s, PrivateMessageEvent& m) {
    return s.String(m.sender, kMaxUserIdBytes, TextKind::Name) && s.String(m.message, kMaxTextBytes, TextKind::Text) &&
           s.String(m.channelName, 2 * kMaxUserIdBytes + 1, TextKind::Name);
}

struct StatusUpdateEvent {
    std::string user;
    std::int32_t status = 0;
    bool gotMessage = false;
    std::string message;
};
template <typename S> bool Serialize(S& s, StatusUpdateEvent& m) {
    return s.String(m.user, kMaxUserIdBytes, TextKind::Name) &&
           s.Int(m.status, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()) &&
           s.Bool(m.gotMessage) && s.String(m.message, kMaxTextBytes, TextKind::Text);
}

struct UserSubscribedEvent {
    std::string channel;
    std::string user;
};
template <typename S> bool Serialize(S& s, UserSubscribedEvent& m) {
    return s.String(m.channel, kMaxChannelNameBytes, TextKind::Name) && s.String(m.user, kMaxUserIdBytes, TextKind::Name);
}

struct UserUnsubscribedEvent {
    std::string channel;
    std::string user;
};
template <typename S> bool Serialize(S& s, UserUnsubscribedEvent& m) {
    return s.String(m.channel, kMaxChannelNameBytes, TextKind::Name) && s.String(m.user, kMaxUserIdBytes, TextKind::Name);
}

// Why an operation was refused.
enum class ChatErrorCode : std::int32_t {
    NotSubscribed = 1,
    RateLimited = 2,
    UserOffline = 3,
    TooManyChannels = 4,
    NotAllowed = 5,
};
inline constexpr std::int32_t kMaxErrorCode = 5;

struct ErrorEvent {
    std::int32_t code = 0;
    std::string text;
};
template <typename S> bool Serialize(S& s, ErrorEvent& m) {
    return s.Int(m.code, 1, kMaxErrorCode) && s.String(m.text, kMaxTextBytes, TextKind::Text);
}

// The variant's order is the wire code (index + 1); append only.
using ChatEvent = std::variant<AuthenticatedEvent, SubscribedEvent, UnsubscribedEvent, MessagesEvent,
                               PrivateMessageEvent, StatusUpdateEvent, UserSubscribedEvent, UserUnsubscribedEvent,
                               ErrorEvent>;

}  // namespace sa::chat
