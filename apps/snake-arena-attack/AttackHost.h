#pragma once
// Our own hostile client: one ENet host bound to a chosen loopback source address, holding many raw
// connections to a service at once and speaking its wire directly, so it can do what no game client
// would (never read, never say hello, flood, churn).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "net/wire/Enet.h"

namespace sa::attack {

class AttackHost {
public:
    // source and server are loopback addresses ("127.0.0.2", "127.0.0.1:5055").
    AttackHost(const std::string& source, const std::string& server, std::size_t peers);
    bool Ok() const { return _host != nullptr; }

    // Begins a connection; nullptr when every slot is taken.
    ENetPeer* Connect();
    // Runs ENet for up to waitMs, handing every event to onEvent (packets are freed after it returns).
    void Service(int waitMs, const std::function<void(const ENetEvent&)>& onEvent);
    // Sends one packet's bytes on the reliable channel.
    static void Send(ENetPeer* peer, const std::vector<char>& bytes);
    std::uint64_t BytesSent() const { return _host ? _host->totalSentData : 0; }
    std::uint64_t BytesReceived() const { return _host ? _host->totalReceivedData : 0; }

private:
    wire::EnetLibrary _library;
    wire::EnetHostPtr _host;
    ENetAddress _server{};
};

// True for an address in 127.0.0.0/8 ("127.x.y.z" or "127.x.y.z:port").
bool IsLoopback(const std::string& address);

}  // namespace sa::attack
