#pragma once
// A simulated player on the real rooms client: joins a random room of the run's size (or creates one),
// spawns its player object and streams its transform on it.
#include <cstdint>
#include <string>

#include "LoadClient.h"
#include "Receiver.h"
#include "net/rooms/RoomsClient.h"

namespace sa::loadgen {

struct RoomsTarget {
    std::string address;
    std::string appId;
    std::string gameVersion;
    uint8_t roomSize = 4;
};

class RoomsLoadClient final : public LoadClient, private RoomsListener {
public:
    RoomsLoadClient(int32_t index, const RoomsTarget& target, TrafficStats& stats, Receiver& receiver);
    ~RoomsLoadClient() override;

    bool Start() override;
    int Socket() const override { return _client.SocketHandle(); }
    void Pump() override;
    bool Ready() const override { return _client.InRoom() && _viewId != 0; }
    bool Failed() const override { return _failed; }
    void SendTransform(const Stamp& stamp) override;
    void SendPing(const Stamp& stamp) override;
    void Flush() override { _client.Flush(); }
    int ExpectedPeers() const override;
    void Stop() override;
    bool Closed() const override { return _client.State() == RoomsState::Disconnected; }

private:
    void OnConnectedToMaster() override;
    void OnJoinedRoom() override;
    void OnJoinRandomFailed(const std::string& reason) override;
    void OnCreateRoomFailed(const std::string& reason) override;
    void OnDisconnected(DisconnectCause cause, const std::string& reason) override;
    void OnRpc(uint32_t viewId, const std::string& method, const RpcArgs& args, const RpcInfo& info) override;
    void OnState(uint32_t viewId, const RpcArgs& values) override;
    void OnServiceError(const std::string& text) override;

    int32_t _index;
    const RoomsTarget _target;  // its own: each client may have its own server
    TrafficStats& _stats;
    Receiver& _receiver;
    RoomsClient _client;
    uint32_t _viewId = 0;
    bool _joined = false;
    bool _failed = false;
    bool _stopping = false;
};

}  // namespace sa::loadgen
