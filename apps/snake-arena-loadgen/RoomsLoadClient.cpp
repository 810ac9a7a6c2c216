/*
 * Takes one simulated player from connecting to streaming and sorts its failures into the stats.
 * Start only begins the connection; listener callbacks do the rest: reaching the master leads to
 * the join, the join to the spawn, and a non-zero view id makes Ready true, so sends go out.
 * Arriving pings and states are handed to the Receiver.
 */
#include "RoomsLoadClient.h"

#include <fmt/format.h>

#include "Traffic.h"
#include "core/Log.h"

namespace sa::loadgen {

RoomsLoadClient::RoomsLoadClient(int32_t index, const RoomsTarget& target, TrafficStats& stats, Receiver& receiver)
    : _index(index), _target(target), _stats(stats), _receiver(receiver) {
    _client.AddListener(this);
}

RoomsLoadClient::~RoomsLoadClient() { _client.RemoveListener(this); }

bool RoomsLoadClient::Start() {
    RoomsSettings settings;
    settings.address = _target.address;
    settings.appId = _target.appId;
    settings.gameVersion = _target.gameVersion;
    settings.nickname = fmt::format("load-{}", _index);
    if (_client.Connect(settings)) return true;
    ++_stats.connectFailures;
    // Keeps OnDisconnected from counting the same failure again.
    _failed = true;
    return false;
}

void RoomsLoadClient::Pump() {
    _client.Service();
    _client.Flush();
}

void RoomsLoadClient::SendTransform(const Stamp& stamp) {
    // A send before the spawn is dropped and not counted as sent.
    if (!Ready()) return;
    _client.SendState(_viewId, TransformValues(stamp));
    ++_stats.statesSent;
}

void RoomsLoadClient::SendPing(const Stamp& stamp) {
    if (!Ready()) return;
    _client.Rpc(_viewId, kPingMethod, RpcTarget::All, PingArgs(stamp));
    ++_stats.rpcsSent;
}

int RoomsLoadClient::ExpectedPeers() const {
    if (!_client.InRoom()) return 0;
    // Less this player itself: a full room of 4 gives 3.
    return static_cast<int>(_client.PlayerList().size()) - 1;
}

void RoomsLoadClient::Stop() {
    // Set before Disconnect, because OnDisconnected reads it to tell a wanted end from a drop.
    _stopping = true;
    _client.Disconnect();
}

void RoomsLoadClient::OnConnectedToMaster() {
    RoomOptions options;
    options.maxPlayers = _target.roomSize;
    _client.JoinRandomOrCreateRoom(options);
}

void RoomsLoadClient::OnJoinedRoom() {
    _joined = true;
    // A grid of 64 per row, 10 units apart: client 70 spawns at x 60, z 10.
    const float x = static_cast<float>(_index % 64) * 10.0f;
    const float z = static_cast<float>(_index / 64) * 10.0f;
    _viewId = _client.Instantiate(kPlayerTemplate, WireVec3{x, 0, z}, WireQuat{}, {});
    if (_viewId == 0) {
        ++_stats.refused;
        _failed = true;
    }
}

void RoomsLoadClient::OnJoinRandomFailed(const std::string& reason) {
    log::Warning("[loadgen] client {} could not join a room: {}", _index, reason);
    ++_stats.refused;
    _failed = true;
}

void RoomsLoadClient::OnCreateRoomFailed(const std::string& reason) { OnJoinRandomFailed(reason); }

void RoomsLoadClient::OnDisconnected(DisconnectCause cause, const std::string& reason) {
    // While stopping, a disconnect with another cause still counts as a failure.
    if (_stopping && cause == DisconnectCause::ClientRequest) return;
    if (_failed) return;  // already counted
    _failed = true;
    log::Warning("[loadgen] client {} disconnected: {} {}", _index, ToString(cause), reason);
    // The order decides the count: once joined, a timeout is a drop, not a timeout.
    if (cause == DisconnectCause::Refused) ++_stats.refused;
    else if (_joined) ++_stats.drops;
    else if (cause == DisconnectCause::ConnectFailed) ++_stats.connectFailures;
    else if (cause == DisconnectCause::Timeout) ++_stats.timeouts;
    else ++_stats.drops;
}

void RoomsLoadClient::OnRpc(uint32_t, const std::string& method, const RpcArgs& args, const RpcInfo&) {
    if (method == kPingMethod) _receiver.OnPing(args);
}

void RoomsLoadClient::OnState(uint32_t, const RpcArgs& values) { _receiver.OnState(values); }

void RoomsLoadClient::OnServiceError(const std::string& text) {
    // _failed stays as it was, so the client goes on after a service error.
    log::Warning("[loadgen] client {} service error: {}", _index, text);
    ++_stats.refused;
}

}  // namespace sa::loadgen
