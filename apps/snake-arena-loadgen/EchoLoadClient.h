#pragma once
// A simulated player on bare ENet for the baseline: the same stream and ping bytes the rooms client
// sends, to an echo server that hands each packet to the other members of the sender's group.
#include <cstdint>
#include <string>

#include "LoadClient.h"
#include "Receiver.h"
#include "net/wire/Enet.h"

namespace sa::loadgen {

class EchoLoadClient final : public LoadClient {
public:
    EchoLoadClient(int32_t index, const std::string& address, TrafficStats& stats, Receiver& receiver);
    ~EchoLoadClient() override;
    EchoLoadClient(const EchoLoadClient&) = delete;
    EchoLoadClient& operator=(const EchoLoadClient&) = delete;

    bool Start() override;
    int Socket() const override;
    void Pump() override;
    bool Ready() const override { return _connected && !_failed; }
    bool Failed() const override { return _failed; }
    void SendTransform(const Stamp& stamp) override;
    void SendPing(const Stamp& stamp) override;
    void Flush() override;
    int ExpectedPeers() const override { return -1; }
    void Stop() override;
    bool Closed() const override { return _closed; }

private:
    void Receive(const ENetPacket& packet);
    void Close();

    int32_t _index;
    std::string _address;
    TrafficStats& _stats;
    Receiver& _receiver;
    wire::EnetLibrary _library;
    wire::EnetHostPtr _host;
    ENetPeer* _peer = nullptr;
    bool _connected = false;
    bool _failed = false;
    bool _stopping = false;
    bool _closed = false;
    int64_t _stopAtUs = 0;
};

}  // namespace sa::loadgen
