#pragma once
// The chat service on the network: an ENet host on its own thread feeding a ChatService. Start binds
// at once (port 0: an ephemeral port, read back through Port()); Stop tells every peer and joins.
#include <cstdint>
#include <memory>
#include <string>

#include "services/chat/ChatServiceOptions.h"

namespace sa::chat {

struct ChatServerOptions {
    std::string bindAddress = "0.0.0.0";
    std::uint16_t port = 5056;
    ChatServiceOptions service;
};

// A snapshot of the server's counters (totals since Start) and gauges (now).
struct ChatServerMetrics {
    std::uint64_t connects = 0;
    std::uint64_t refused = 0;
    std::uint64_t dropped = 0;
    std::uint64_t malformed = 0;
    std::uint64_t rateLimited = 0;
    std::uint64_t published = 0;
    std::uint64_t privateMessages = 0;
    std::uint64_t packetsIn = 0;
    std::uint64_t packetsOut = 0;
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    std::uint64_t peers = 0;     // transport connections now
    std::uint64_t users = 0;     // authenticated users now
    std::uint64_t channels = 0;
    std::uint64_t bridgeUp = 0;        // 1 while the cluster bridge answers
    std::uint64_t bridgeIn = 0;        // deliveries from other nodes
    std::uint64_t bridgeOut = 0;       // deliveries to other nodes
    std::uint64_t bridgeFailures = 0;  // bridge calls that failed
};

class ChatServer {
public:
    ChatServer();
    ~ChatServer();  // stops
    ChatServer(const ChatServer&) = delete;
    ChatServer& operator=(const ChatServer&) = delete;

    // False (with an error line) when the address cannot be bound or the server already runs.
    bool Start(const ChatServerOptions& options);
    void Stop();
    bool Running() const;
    std::uint16_t Port() const;  // 0 when not running
    ChatServerMetrics Metrics() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace sa::chat
