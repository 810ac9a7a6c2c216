#pragma once
// The bounds of the chat protocol, shared by the client and the server: every decoder checks them on
// read, so a peer can never make the other side hold more than these.
#include <cstddef>

#include "net/wire/Packet.h"

namespace sa::chat {

inline constexpr std::size_t kMaxPacketBytes = wire::limits::kMaxPacketBytes;  // either direction
inline constexpr std::size_t kMaxUserIdBytes = wire::limits::kMaxId;            // the rooms user id
inline constexpr std::size_t kMaxDisplayNameBytes = wire::limits::kMaxNickname; // the rooms nickname, shown only
inline constexpr std::size_t kMaxChannelNameBytes = wire::limits::kMaxId;       // room names
inline constexpr std::size_t kMaxPrivateChannelBytes = 2 * kMaxUserIdBytes + 1;  // "sender:target"
inline constexpr std::size_t kMaxTextBytes = wire::limits::kMaxText;            // chat, private, status
inline constexpr std::size_t kMaxAppIdBytes = wire::limits::kMaxId;
inline constexpr std::size_t kMaxVersionBytes = wire::limits::kMaxId;
inline constexpr std::size_t kMaxChannelsPerOperation = 16;
inline constexpr std::size_t kMaxMessagesPerBatch = 64;     // history is split into several batches
inline constexpr std::size_t kBatchBudgetBytes = 15 * 1024; // leaves room for a batch's header

}  // namespace sa::chat
