#pragma once
// Small ENet helpers shared by the rooms and chat services and their clients: library lifetime,
// hosts with our packet bound, the two channels, sending a packet's bytes, and addresses.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <enet/enet.h>

namespace sa::wire {

// Channel 0 carries operations and RPCs reliably in order; channel 1 carries state streams
// unreliably, newest wins (ENet's unreliable sequenced delivery).
enum Channel : uint8_t { kReliableChannel = 0, kStreamChannel = 1 };
inline constexpr std::size_t kChannelCount = 2;

// How long either end waits for a silent peer before it drops it. A phone's link going away for a
// few seconds (a tunnel, a Wi-Fi hand-over) must not end the connection: ENet's retransmissions back
// off, so the first one after the link is back may come seconds later still.
inline constexpr uint32_t kPeerTimeoutMinMs = 8000;
inline constexpr uint32_t kPeerTimeoutMaxMs = 15000;

// Why a connection ended; travels as ENet's disconnect data.
enum class DisconnectCode : uint32_t {
    None = 0,
    ClientRequest = 1,    // the client disconnected on purpose
    Refused = 2,          // wrong app id, game version or protocol, or a full server
    RuleBroken = 3,       // the peer broke a rule of the protocol
    ServerShutdown = 4,
    TooSlow = 5,          // the peer did not take what it was sent fast enough; it may come back
};

// Keeps ENet initialised while at least one holder lives (thread-safe).
class EnetLibrary {
public:
    EnetLibrary();
    ~EnetLibrary();
    EnetLibrary(const EnetLibrary&) = delete;
    EnetLibrary& operator=(const EnetLibrary&) = delete;
    bool Ok() const { return _ok; }

private:
    bool _ok = false;
};

struct EnetHostDeleter {
    void operator()(ENetHost* host) const;
};
using EnetHostPtr = std::unique_ptr<ENetHost, EnetHostDeleter>;

// A listening host on address:port (port 0: an ephemeral one); packets over the wire bound are refused.
EnetHostPtr CreateServerHost(const std::string& address, uint16_t port, std::size_t maxPeers);
// An outgoing host for one connection.
EnetHostPtr CreateClientHost();
// Unreliable state is never thinned out because a round trip wobbles. Call once the connect event has
// come: the handshake checks that both sides proposed the same throttle, so changing it earlier fails it.
void KeepUnreliableFlowing(ENetPeer* peer);
// The port a host is bound to.
uint16_t BoundPort(const ENetHost* host);

// Sends bytes on a channel (reliable on channel 0, unreliable sequenced on 1); false when ENet refuses.
bool SendBytes(ENetPeer* peer, Channel channel, const std::vector<char>& bytes);

// "host:port" -> host and port; nullopt on a missing or bad port.
std::optional<std::pair<std::string, uint16_t>> ParseHostPort(std::string_view text);
// "a.b.c.d:port" of a peer, for logs.
std::string PeerAddress(const ENetPeer* peer);

}  // namespace sa::wire
