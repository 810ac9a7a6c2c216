// The rooms client's packets over one ENet connection.
#include <chrono>

#include "net/rooms/RoomsTransport.h"

namespace sa {
namespace {

// Wraps a single client connection that advances only while the caller keeps calling Poll().
// Open() merely starts connecting, and Poll() later reports the outcome. A null _peer means there
// is no connection to act on, and sending or disconnecting then does nothing.
class EnetTransport final : public RoomsTransport {
public:
    ~EnetTransport() override { Reset(); }

    bool Open(const std::string& address) override {
        if (!_library.Ok()) return false;
        const auto hostPort = wire::ParseHostPort(address);
        if (!hostPort) return false;
        ENetAddress a{};
        if (enet_address_set_host(&a, hostPort->first.c_str()) != 0) return false;
        a.port = hostPort->second;
        _host = wire::CreateClientHost();
        if (!_host) return false;
        _peer = enet_host_connect(_host.get(), &a, wire::kChannelCount, 0);
        // The 0 leaves ENet's default timeout limit in place; only the minimum and maximum times
        // are replaced.
        if (_peer != nullptr) enet_peer_timeout(_peer, 0, wire::kPeerTimeoutMinMs, wire::kPeerTimeoutMaxMs);
        return _peer != nullptr;
    }

    void Send(wire::Channel channel, const std::vector<char>& bytes) override {
        if (_peer != nullptr) wire::SendBytes(_peer, channel, bytes);
    }

    void Flush() override {
        if (_host) enet_host_flush(_host.get());
    }

    bool Poll(TransportEvent& event) override {
        if (!_host) return false;
        ENetEvent ev;
        for (;;) {
            // What one read of the socket brought is handed out first; the socket is read (and what is
            // due is sent) once per round of polls, not once more for every event.
            int got = enet_host_check_events(_host.get(), &ev);
            if (got == 0 && !_readThisRound) {
                _readThisRound = true;
                got = enet_host_service(_host.get(), &ev, 0);
            }
            // An error from ENet ends the round just like having no events. Callers should poll
            // until false: three packets from one read give true three times, then false, and only
            // that false lets the next call read the socket again.
            if (got <= 0) {
                _readThisRound = false;
                return false;
            }
            switch (ev.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    wire::KeepUnreliableFlowing(ev.peer);
                    event = TransportEvent{TransportEvent::Kind::Connected, {}, 0};
                    return true;
                case ENET_EVENT_TYPE_RECEIVE: {
                    const auto* data = reinterpret_cast<const char*>(ev.packet->data);
                    // The bytes are copied into the event before the packet that holds them is
                    // destroyed.
                    event = TransportEvent{TransportEvent::Kind::Received, {data, data + ev.packet->dataLength}, 0};
                    enet_packet_destroy(ev.packet);
                    return true;
                }
                case ENET_EVENT_TYPE_DISCONNECT:
                    // ENet has already reset this peer, so dropping the pointer keeps later sends
                    // and disconnects away from it.
                    _peer = nullptr;
                    event = TransportEvent{TransportEvent::Kind::Disconnected, {}, ev.data};
                    return true;
                default:
                    break;
            }
        }
    }

    void Disconnect(wire::DisconnectCode code) override {
        // ENet sends what is already queued before disconnecting. _peer stays set, and the end
        // arrives through Poll() as Disconnected.
        if (_peer != nullptr) enet_peer_disconnect_later(_peer, static_cast<uint32_t>(code));
    }

    void DisconnectNow(wire::DisconnectCode code) override {
        // ENet raises no disconnect event for this call, so Poll() will not report it and the
        // pointer is cleared here.
        if (_peer != nullptr) enet_peer_disconnect_now(_peer, static_cast<uint32_t>(code));
        _peer = nullptr;
    }

    void Reset() override {
        // Drops the connection without telling the other side. The host stays open, so
        // SocketHandle() remains usable.
        if (_peer != nullptr) enet_peer_reset(_peer);
        _peer = nullptr;
    }

    int64_t NowMs() const override {
        using namespace std::chrono;
        // A steady clock has no fixed calendar origin, so only differences between two readings
        // mean anything.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    int SocketHandle() const override { return _host ? static_cast<int>(_host->socket) : -1; }

private:
    // Declared before _host so that it is destroyed after it: the host must be gone before ENet
    // may be shut down.
    wire::EnetLibrary _library;
    wire::EnetHostPtr _host;
    ENetPeer* _peer = nullptr;
    bool _readThisRound = false;
};

}  // namespace

std::unique_ptr<RoomsTransport> CreateEnetTransport() { return std::make_unique<EnetTransport>(); }

}  // namespace sa
