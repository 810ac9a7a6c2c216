#include "EchoLoadClient.h"

#include "Traffic.h"
#include "core/Log.h"
#include "net/wire/RoomsMessages.h"

namespace sa::loadgen {
namespace {
constexpr int64_t kStopGraceUs = 1'000'000;
}  // namespace

EchoLoadClient::EchoLoadClient(int32_t index, const std::string& address, TrafficStats& stats, Receiver& receiver)
    : _index(index), _address(address), _stats(stats), _receiver(receiver) {}

EchoLoadClient::~EchoLoadClient() {
    if (_peer != nullptr && !_closed) enet_peer_disconnect_now(_peer, static_cast<uint32_t>(wire::DisconnectCode::ClientRequest));
}

bool EchoLoadClient::Start() {
    const auto hostPort = wire::ParseHostPort(_address);
    ENetAddress a{};
    if (_library.Ok() && hostPort && enet_address_set_host(&a, hostPort->first.c_str()) == 0) {
        a.port = hostPort->second;
        _host = wire::CreateClientHost();
        if (_host) _peer = enet_host_connect(_host.get(), &a, wire::kChannelCount, 0);
    }
    if (_peer == nullptr) {
        ++_stats.connectFailures;
        _failed = true;
        Close();
        return false;
    }
    enet_peer_timeout(_peer, 0, 3000, 8000);
    return true;
}

int EchoLoadClient::Socket() const { return _host ? static_cast<int>(_host->socket) : -1; }

void EchoLoadClient::Pump() {
    if (!_host) return;
    ENetEvent ev;
    while (_host && enet_host_service(_host.get(), &ev, 0) > 0) {
        if (ev.type == ENET_EVENT_TYPE_CONNECT) {
            _connected = true;
        } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            Receive(*ev.packet);
            enet_packet_destroy(ev.packet);
        } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
            if (!_stopping && !_failed) {
                log::Warning("[loadgen] echo client {} lost its connection", _index);
                if (_connected) ++_stats.drops;
                else ++_stats.connectFailures;
                _failed = true;
            }
            _peer = nullptr;
            Close();
        }
    }
    if (_host && _stopping && NowUs() - _stopAtUs > kStopGraceUs) {
        enet_peer_reset(_peer);
        _peer = nullptr;
        Close();
    }
    if (_host) enet_host_flush(_host.get());
}

void EchoLoadClient::Receive(const ENetPacket& packet) {
    wire::PacketReader reader(packet.data, packet.dataLength);
    uint8_t type = 0;
    while (reader.Next(type)) {
        if (type == wire::State::kType) {
            wire::State m;
            if (!reader.Read(m)) break;
            _receiver.OnState(m.values);
        } else if (type == wire::Rpc::kType) {
            wire::Rpc m;
            if (!reader.Read(m)) break;
            if (m.method == kPingMethod) _receiver.OnPing(m.args);
        } else {
            reader.Fail();
        }
    }
}

void EchoLoadClient::SendTransform(const Stamp& stamp) {
    if (!Ready()) return;
    const auto viewId = static_cast<uint32_t>(_index + 1);
    if (wire::SendBytes(_peer, wire::kStreamChannel, wire::Encode(wire::State{viewId, TransformValues(stamp)})))
        ++_stats.statesSent;
}

void EchoLoadClient::SendPing(const Stamp& stamp) {
    if (!Ready()) return;
    const auto viewId = static_cast<uint32_t>(_index + 1);
    const wire::Rpc rpc{viewId, wire::RpcTarget::All, 0, kPingMethod, PingArgs(stamp)};
    if (wire::SendBytes(_peer, wire::kReliableChannel, wire::Encode(rpc))) ++_stats.rpcsSent;
}

void EchoLoadClient::Flush() {
    if (_host) enet_host_flush(_host.get());
}

void EchoLoadClient::Stop() {
    if (_closed) return;
    _stopping = true;
    _stopAtUs = NowUs();
    if (_peer != nullptr && _connected) {
        enet_peer_disconnect_later(_peer, static_cast<uint32_t>(wire::DisconnectCode::ClientRequest));
    } else {
        if (_peer != nullptr) enet_peer_reset(_peer);
        _peer = nullptr;
        Close();
    }
}

void EchoLoadClient::Close() {
    _host.reset();
    _closed = true;
}

}  // namespace sa::loadgen
