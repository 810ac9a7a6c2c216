#pragma once
// The bounds of the chat protocol, shared by the client and the server: every decoder checks them on
// read, so a peer can never make the other side hold more than these.
#include <cstddef>

namespace sa::chat {

inline constexpr std::size_t kMaxPacketBytes = 16 * 1024;   // one ENet packet, either direction
inline constexpr std::size_t kMaxUserIdBytes = 64;          // the rooms nickname
inline constexpr std::size_t kMaxChannelNameBytes = 128;    // room names
inline constexpr std::size_t kMaxTextBytes = 1024;          // chat, private and status text
inline constexpr std::size_t kMaxAppIdBytes = 128;
inline constexpr std::size_t kMaxVersionBytes = 64;
inline constexpr std::size_t kMaxChannelsPerOperation = 16;
inline constexpr std::size_t kMaxMessagesPerBatch = 64;     // history is split into several batches
inline constexpr std::size_t kBatchBudgetBytes = 15 * 1024; // leaves room for a batch's header

// ENet channel ids of the chat connection: everything is reliable and ordered.
inline constexpr unsigned char kChatEnetChannel = 0;
inline constexpr std::size_t kChatEnetChannelCount = 1;

}  // namespace sa::chat
