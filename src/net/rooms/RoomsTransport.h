#pragma once
// How the rooms client's packets reach the service: over ENet to a server, or in this process to a
// service the program runs itself. Either way the bytes are the wire codec's; the transport only
// carries them. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/wire/Enet.h"

namespace sa {

struct TransportEvent {
    enum class Kind : uint8_t { Connected, Received, Disconnected };
    Kind kind = Kind::Received;
    std::vector<char> bytes;  // Received: one packet
    uint32_t code = 0;        // Disconnected: a wire::DisconnectCode
};

class RoomsTransport {
public:
    virtual ~RoomsTransport() = default;
    // Starts connecting; Connected (or Disconnected) comes from Poll. False when it cannot start.
    virtual bool Open(const std::string& address) = 0;
    // Queues one packet on a channel; sent at Flush().
    virtual void Send(wire::Channel channel, const std::vector<char>& bytes) = 0;
    virtual void Flush() = 0;
    // The next event, if any. A round of polls, until one returns false, reads the socket once.
    virtual bool Poll(TransportEvent& event) = 0;
    // Ends the connection once what is queued has gone; the service answers with Disconnected.
    virtual void Disconnect(wire::DisconnectCode code) = 0;
    // Ends it at once, telling the service; no event follows.
    virtual void DisconnectNow(wire::DisconnectCode code) = 0;
    // Forgets the connection without a word to the service; no event follows.
    virtual void Reset() = 0;
    // The clock the connection's timing (network tick, grace periods) runs on, in milliseconds.
    virtual int64_t NowMs() const = 0;
    // The socket for readiness waits (epoll); -1 when there is none.
    virtual int SocketHandle() const { return -1; }
};

using RoomsTransportFactory = std::function<std::unique_ptr<RoomsTransport>()>;

// The rooms service over ENet on the monotonic clock.
std::unique_ptr<RoomsTransport> CreateEnetTransport();

}  // namespace sa
