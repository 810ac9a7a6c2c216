#include "services/rooms/RoomsServer.h"

#include <chrono>
#include <random>
#include <unordered_map>

#include "core/Log.h"
#include "net/wire/Enet.h"
#include "services/rooms/RoomsRelay.h"

namespace sa::rooms {
namespace {

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

class RoomsServer::Impl {
public:
    bool Start(const RoomsServerOptions& options);
    void Stop();
    bool Running() const { return _thread.joinable(); }
    uint16_t Port() const { return _port; }
    RoomsServerMetrics Metrics() const { return _relay ? _relay->Metrics() : RoomsServerMetrics{}; }
    // From the chat service's thread: the relay's tickets guard themselves.
    bool ChatTicketValid(const std::string& userId, const std::string& ticket) const {
        return _relay && _relay->Tickets().Valid(userId, ticket);
    }

private:
    void Loop();
    void OnEvent(const ENetEvent& ev, int64_t now);
    void Deliver(RoomsRelay::Output out);

    std::unique_ptr<wire::EnetLibrary> _library;
    wire::EnetHostPtr _host;
    uint16_t _port = 0;
    std::thread _thread;
    std::atomic<bool> _stop{false};
    std::unique_ptr<RoomsRelay> _relay;
    std::unordered_map<SessionId, ENetPeer*> _peers;
};

bool RoomsServer::Impl::Start(const RoomsServerOptions& options) {
    if (Running()) return false;
    _library = std::make_unique<wire::EnetLibrary>();
    if (!_library->Ok()) {
        log::Error("!!! RoomsServer ERROR !!! ENet did not initialise");
        return false;
    }
    _host = wire::CreateServerHost(options.bindAddress, options.port, options.maxPeers);
    if (!_host) {
        log::Error("!!! RoomsServer ERROR !!! cannot listen on {}:{}", options.bindAddress, options.port);
        return false;
    }
    _port = wire::BoundPort(_host.get());
    _relay = std::make_unique<RoomsRelay>(options, std::random_device{}());
    _stop = false;
    log::Info("### RoomsServer ### listening on {}:{}", options.bindAddress, _port);
    _thread = std::thread([this] { Loop(); });
    return true;
}

void RoomsServer::Impl::Stop() {
    if (!_thread.joinable()) return;
    _stop = true;
    _thread.join();
    _peers.clear();
    _relay->Tickets().Clear();
    _host.reset();
    _library.reset();
    log::Info("### RoomsServer ### stopped");
}

void RoomsServer::Impl::Loop() {
    while (!_stop) {
        ENetEvent ev;
        int got = enet_host_service(_host.get(), &ev, 2);
        while (got > 0) {
            OnEvent(ev, NowMs());
            got = enet_host_check_events(_host.get(), &ev);
        }
        _relay->Tick(NowMs());
        // No flush here: the next service call sends everything queued before it waits or receives,
        // and a flush of its own would be one more walk over every peer slot per pass.
        Deliver(_relay->Take());
    }
    for (const auto& [id, peer] : _peers) {
        enet_peer_disconnect(peer, static_cast<uint32_t>(wire::DisconnectCode::ServerShutdown));
    }
    enet_host_flush(_host.get());
}

void RoomsServer::Impl::OnEvent(const ENetEvent& ev, int64_t now) {
    const auto id = reinterpret_cast<uintptr_t>(ev.peer->data);
    if (ev.type == ENET_EVENT_TYPE_CONNECT) {
        const SessionId session = _relay->Connect(wire::PeerAddress(ev.peer), now);
        ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(session));
        // A slow or silent peer cannot make the service hold its traffic for long.
        enet_peer_timeout(ev.peer, 0, 5000, 10000);
        _peers[session] = ev.peer;
    } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        if (_peers.count(id) != 0) _relay->Receive(id, ev.packet->data, ev.packet->dataLength, now);
        enet_packet_destroy(ev.packet);
    } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
        if (_peers.erase(id) != 0) _relay->Disconnected(id, now);
    }
}

void RoomsServer::Impl::Deliver(RoomsRelay::Output out) {
    for (const auto& p : out.packets) {
        if (const auto it = _peers.find(p.to); it != _peers.end()) wire::SendBytes(it->second, p.channel, p.bytes);
    }
    for (const auto& [session, code] : out.disconnects) {
        if (const auto it = _peers.find(session); it != _peers.end())
            enet_peer_disconnect_later(it->second, static_cast<uint32_t>(code));
    }
}

RoomsServer::RoomsServer() : _impl(std::make_unique<Impl>()) {}
RoomsServer::~RoomsServer() { Stop(); }
bool RoomsServer::Start(const RoomsServerOptions& options) { return _impl->Start(options); }
void RoomsServer::Stop() { _impl->Stop(); }
bool RoomsServer::Running() const { return _impl->Running(); }
uint16_t RoomsServer::Port() const { return _impl->Port(); }
RoomsServerMetrics RoomsServer::Metrics() const { return _impl->Metrics(); }
bool RoomsServer::ChatTicketValid(const std::string& userId, const std::string& ticket) const {
    return _impl->ChatTicketValid(userId, ticket);
}

}  // namespace sa::rooms
