#include "net/wire/Enet.h"

#include <algorithm>
#include <charconv>
#include <mutex>

#include <fmt/format.h>

#include "net/wire/Packet.h"

namespace sa::wire {
namespace {
std::mutex gLibraryMutex;
int gLibraryUsers = 0;
}  // namespace

EnetLibrary::EnetLibrary() {
    const std::lock_guard lock(gLibraryMutex);
    if (gLibraryUsers == 0 && enet_initialize() != 0) return;
    ++gLibraryUsers;
    _ok = true;
}

EnetLibrary::~EnetLibrary() {
    if (!_ok) return;
    const std::lock_guard lock(gLibraryMutex);
    if (--gLibraryUsers == 0) enet_deinitialize();
}

void EnetHostDeleter::operator()(ENetHost* host) const {
    if (host != nullptr) enet_host_destroy(host);
}

namespace {
constexpr int kServerSocketBufferBytes = 4 * 1024 * 1024;

void Bound(ENetHost* host) {
    // ENet drops a larger incoming packet (also a reassembled fragment set) before we see it.
    host->maximumPacketSize = limits::kMaxPacketBytes;
}
}  // namespace

EnetHostPtr CreateServerHost(const std::string& address, uint16_t port, std::size_t maxPeers) {
    ENetAddress bind{};
    if (enet_address_set_host_ip(&bind, address.c_str()) != 0 && enet_address_set_host(&bind, address.c_str()) != 0)
        return nullptr;
    bind.port = port;
    EnetHostPtr host(enet_host_create(&bind, std::min<std::size_t>(maxPeers, ENET_PROTOCOL_MAXIMUM_PEER_ID),
                                      kChannelCount, 0, 0));
    if (host) {
        Bound(host.get());
        // ENet's own 256 KiB holds only a few milliseconds of a few thousand peers' datagrams; a busy
        // moment on the service thread would drop them, and a dropped reliable one waits for a resend.
        // The kernel caps this at net.core.rmem_max / wmem_max.
        enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kServerSocketBufferBytes);
        enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kServerSocketBufferBytes);
    }
    return host;
}

EnetHostPtr CreateClientHost() {
    EnetHostPtr host(enet_host_create(nullptr, 1, kChannelCount, 0, 0));
    if (host) Bound(host.get());
    return host;
}

void KeepUnreliableFlowing(ENetPeer* peer) {
    if (peer == nullptr) return;
    // ENet's throttle drops unreliable packets whenever a round trip comes in above the last one plus
    // twice its variance: on a jittery link that stops snake states for a second at a time. Each side
    // throttles what it sends, so this is set on each side; our own send budgets bound the rate.
    peer->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;
    peer->packetThrottleAcceleration = ENET_PEER_PACKET_THROTTLE_SCALE;
    peer->packetThrottleDeceleration = 0;
}

uint16_t BoundPort(const ENetHost* host) {
    if (host == nullptr) return 0;
    ENetAddress a{};
    if (enet_socket_get_address(host->socket, &a) != 0) return host->address.port;
    return a.port;
}

bool SendBytes(ENetPeer* peer, Channel channel, const std::vector<char>& bytes) {
    if (peer == nullptr || bytes.empty()) return false;
    const enet_uint32 flags = channel == kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (packet == nullptr) return false;
    if (enet_peer_send(peer, channel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

std::optional<std::pair<std::string, uint16_t>> ParseHostPort(std::string_view text) {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view portText = text.substr(colon + 1);
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (ec != std::errc{} || end != portText.data() + portText.size() || port == 0 || port > 65535)
        return std::nullopt;
    return std::make_pair(std::string(text.substr(0, colon)), static_cast<uint16_t>(port));
}

std::string PeerAddress(const ENetPeer* peer) {
    if (peer == nullptr) return "?";
    char ip[64] = {0};
    enet_address_get_host_ip(&peer->address, ip, sizeof(ip));
    return fmt::format("{}:{}", ip, peer->address.port);
}

}  // namespace sa::wire
