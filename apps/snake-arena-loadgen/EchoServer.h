#pragma once
// The baseline for the rooms service's cost: a bare ENet host on its own thread that puts peers into
// fixed groups in connect order and hands every packet, untouched, to the other members of the
// sender's group. No decoding, no rules: what relaying costs when ENet does all the work.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "net/wire/Enet.h"

namespace sa::loadgen {

struct EchoServerOptions {
    uint16_t port = 0;            // 0: an ephemeral port (see Port())
    std::size_t groupSize = 4;
    std::size_t maxPeers = 4000;
};

class EchoServer {
public:
    EchoServer() = default;
    ~EchoServer();
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;

    // Listens on 127.0.0.1 only; false when it cannot bind.
    bool Start(const EchoServerOptions& options);
    void Stop();
    uint16_t Port() const { return _port; }
    uint64_t PacketsIn() const { return _packetsIn; }
    uint64_t PacketsOut() const { return _packetsOut; }
    uint64_t ConnectedPeers() const { return _connected; }
    // Datagrams the host sent (ENet puts every command queued for a peer since its last send in one).
    uint64_t DatagramsOut() const { return _datagramsOut; }

private:
    void Loop();
    void OnConnect(ENetPeer* peer);
    void OnReceive(ENetPeer* peer, uint8_t channel, ENetPacket* packet);
    void OnDisconnect(ENetPeer* peer);

    EchoServerOptions _options;
    std::unique_ptr<wire::EnetLibrary> _library;
    wire::EnetHostPtr _host;
    uint16_t _port = 0;
    std::thread _thread;
    std::atomic<bool> _stop{false};
    std::vector<std::vector<ENetPeer*>> _groups;  // index + 1 is kept in each peer's data
    std::atomic<uint64_t> _packetsIn{0}, _packetsOut{0}, _connected{0}, _datagramsOut{0};
};

}  // namespace sa::loadgen
