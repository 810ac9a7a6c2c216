#pragma once
// Every message of the chat connection, each with the one Serialize function that counts, writes and
// reads it (the shared wire codec). Operations go from a client to the server; events go from the
// server to a client. Chat message types are 64..127.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "net/chat/ChatLimits.h"
#include "net/chat/ChatText.h"
#include "net/wire/Packet.h"

namespace sa::chat {

// A user id or channel name field: the wire's bound and UTF-8 check, then non-empty and free of
// control characters, so names are safe to log and show.
template <typename S>
bool Name(S& s, std::string& value, const std::size_t maxBytes) {
    return s.Str(value, maxBytes) && (!S::kReading || IsValidName(value, maxBytes));
}

// A shown name: empty (show the user id instead) or as a name field.
template <typename S>
bool OptionalName(S& s, std::string& value, const std::size_t maxBytes) {
    return s.Str(value, maxBytes) && (!S::kReading || value.empty() || IsValidName(value, maxBytes));
}

// A chat text field: valid UTF-8 within the bound and without NUL.
template <typename S>
bool Text(S& s, std::string& value) {
    return s.Str(value, kMaxTextBytes) && (!S::kReading || IsValidText(value, kMaxTextBytes));
}

// A list item holding one channel name.
struct ChannelItem {
    std::string name;
    template <typename S> bool Serialize(S& s) { return Name(s, name, kMaxChannelNameBytes); }
};

// A list item holding one subscribe result.
struct SubscribeResult {
    std::string name;
    bool ok = false;
    template <typename S> bool Serialize(S& s) { return Name(s, name, kMaxChannelNameBytes) && s.Bool(ok); }
};

// A list item holding one channel message: who sent it (the user id) and the name shown for them.
struct ChatLine {
    std::string sender;
    std::string text;
    std::string senderName;
    template <typename S> bool Serialize(S& s) {
        return Name(s, sender, kMaxUserIdBytes) && Text(s, text) && OptionalName(s, senderName, kMaxDisplayNameBytes);
    }
};

// ---- operations: client -> server ----

// First message of every connection; nothing else is accepted before it.
struct AuthenticateOp {
    static constexpr std::uint8_t kType = 64;
    std::string appId;
    std::string appVersion;
    std::string userId;       // the identity: the rooms user id
    std::string displayName;  // only shown to others
    std::string ticket;       // the rooms service's proof of the user id; a secret, never logged
    template <typename S> bool Serialize(S& s) {
        return s.Str(appId, kMaxAppIdBytes) && s.Str(appVersion, kMaxVersionBytes) && Name(s, userId, kMaxUserIdBytes) &&
               OptionalName(s, displayName, kMaxDisplayNameBytes) && s.Str(ticket, kMaxAppIdBytes);
    }
};

// History: of the kept messages with an id above fromMessageId, the last historyCount (-1: all).
struct SubscribeOp {
    static constexpr std::uint8_t kType = 65;
    std::vector<ChannelItem> channels;
    std::uint32_t fromMessageId = 0;
    std::int32_t historyCount = -1;
    template <typename S> bool Serialize(S& s) {
        return wire::List(s, channels, kMaxChannelsPerOperation) && s.U32(fromMessageId) && s.I32(historyCount) &&
               historyCount >= -1;
    }
};

struct UnsubscribeOp {
    static constexpr std::uint8_t kType = 66;
    std::vector<ChannelItem> channels;
    template <typename S> bool Serialize(S& s) { return wire::List(s, channels, kMaxChannelsPerOperation); }
};

struct PublishOp {
    static constexpr std::uint8_t kType = 67;
    std::string channel;
    std::string message;
    template <typename S> bool Serialize(S& s) { return Name(s, channel, kMaxChannelNameBytes) && Text(s, message); }
};

struct PrivateMessageOp {
    static constexpr std::uint8_t kType = 68;
    std::string target;
    std::string message;
    template <typename S> bool Serialize(S& s) { return Name(s, target, kMaxUserIdBytes) && Text(s, message); }
};

struct SetStatusOp {
    static constexpr std::uint8_t kType = 69;
    std::int32_t status = 0;
    bool hasMessage = false;
    std::string message;
    template <typename S> bool Serialize(S& s) { return s.I32(status) && s.Bool(hasMessage) && Text(s, message); }
};

// ---- events: server -> client ----

// The connection is authenticated under this user id.
struct AuthenticatedEvent {
    static constexpr std::uint8_t kType = 96;
    std::string userId;
    template <typename S> bool Serialize(S& s) { return Name(s, userId, kMaxUserIdBytes); }
};

struct SubscribedEvent {
    static constexpr std::uint8_t kType = 97;
    std::vector<SubscribeResult> results;
    template <typename S> bool Serialize(S& s) { return wire::List(s, results, kMaxChannelsPerOperation); }
};

struct UnsubscribedEvent {
    static constexpr std::uint8_t kType = 98;
    std::vector<ChannelItem> channels;
    template <typename S> bool Serialize(S& s) { return wire::List(s, channels, kMaxChannelsPerOperation); }
};

// Channel messages with consecutive ids from firstMessageId; `more` marks a history batch that the
// next batch of the same channel continues.
struct MessagesEvent {
    static constexpr std::uint8_t kType = 99;
    std::string channel;
    std::uint32_t firstMessageId = 1;
    std::vector<ChatLine> lines;
    bool more = false;
    template <typename S> bool Serialize(S& s) {
        return Name(s, channel, kMaxChannelNameBytes) && s.U32(firstMessageId) && firstMessageId >= 1 &&
               wire::List(s, lines, kMaxMessagesPerBatch) && s.Bool(more);
    }
};

struct PrivateMessageEvent {
    static constexpr std::uint8_t kType = 100;
    std::string sender;
    std::string message;
    std::string channelName;  // "sender:target", the same on both ends
    std::string senderName;   // shown for the sender
    template <typename S> bool Serialize(S& s) {
        return Name(s, sender, kMaxUserIdBytes) && Text(s, message) && Name(s, channelName, kMaxPrivateChannelBytes) &&
               OptionalName(s, senderName, kMaxDisplayNameBytes);
    }
};

struct StatusUpdateEvent {
    static constexpr std::uint8_t kType = 101;
    std::string user;
    std::int32_t status = 0;
    bool gotMessage = false;
    std::string message;
    template <typename S> bool Serialize(S& s) {
        return Name(s, user, kMaxUserIdBytes) && s.I32(status) && s.Bool(gotMessage) && Text(s, message);
    }
};

struct UserSubscribedEvent {
    static constexpr std::uint8_t kType = 102;
    std::string channel;
    std::string user;
    template <typename S> bool Serialize(S& s) {
        return Name(s, channel, kMaxChannelNameBytes) && Name(s, user, kMaxUserIdBytes);
    }
};

struct UserUnsubscribedEvent {
    static constexpr std::uint8_t kType = 103;
    std::string channel;
    std::string user;
    template <typename S> bool Serialize(S& s) {
        return Name(s, channel, kMaxChannelNameBytes) && Name(s, user, kMaxUserIdBytes);
    }
};

// Why an operation was refused.
enum class ChatErrorCode : std::int32_t {
    NotSubscribed = 1,
    RateLimited = 2,
    UserOffline = 3,
    TooManyChannels = 4,
};

struct ErrorEvent {
    static constexpr std::uint8_t kType = 104;
    std::int32_t code = 0;
    std::string text;
    template <typename S> bool Serialize(S& s) { return s.I32(code) && Text(s, text); }
};

}  // namespace sa::chat
