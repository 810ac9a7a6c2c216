// The rooms service's handling of one connection, over a real server on 127.0.0.1: a client says
// hello, then sends the input as packets (byte 0 picks channels and repeats), then leaves. The
// service must survive every input; the next input waits until the server has let this one go,
// so a failure belongs to the input that caused it.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Loopback.h"
#include "net/wire/Enet.h"
#include "net/wire/RoomsMessages.h"
#include "services/rooms/RoomsServer.h"

namespace {

using namespace std::chrono_literals;
using namespace sa;

constexpr const char* kAppId = "fuzz-app";

rooms::RoomsServer& Server() {
    static rooms::RoomsServer* server = [] {
        fuzz::QuietLog();
        auto* s = new rooms::RoomsServer();  // lives for the whole run: the fuzzer exits without teardown
        rooms::RoomsServerOptions options;
        options.appId = kAppId;
        // Generous rates, so inputs reach the handlers rather than the rate limits.
        options.rpcsPerSecond = options.rpcBurst = 1e6;
        options.statesPerSecond = options.stateBurst = 1e6;
        options.operationsPerSecond = options.operationBurst = 1e6;
        if (!s->Start(options)) std::abort();
        return s;
    }();
    return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static wire::EnetLibrary library;
    rooms::RoomsServer& server = Server();

    wire::EnetHostPtr host = wire::CreateClientHost();
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = server.Port();
    ENetPeer* peer = enet_host_connect(host.get(), &address, wire::kChannelCount, 0);
    if (peer == nullptr || !fuzz::WaitFor(host.get(), ENET_EVENT_TYPE_CONNECT, 2s)) std::abort();

    wire::Hello hello;
    hello.appId = kAppId;
    hello.gameVersion = "1.0";
    hello.nickname = "fuzz";
    if (data[0] & 0x80) wire::SendBytes(peer, wire::kReliableChannel, wire::Encode(hello));  // else: no hello at all
    const std::vector<char> body(data + 1, data + size);
    const int repeats = 1 + ((data[0] >> 1) & 3);
    for (int i = 0; i < repeats; ++i)
        wire::SendBytes(peer, (data[0] >> (3 + i)) & 1 ? wire::kStreamChannel : wire::kReliableChannel, body);

    // Leave once everything sent is acknowledged, then wait until the service has let the session go.
    enet_peer_disconnect_later(peer, 0);
    fuzz::WaitFor(host.get(), ENET_EVENT_TYPE_DISCONNECT, 3s);
    host.reset();
    if (!fuzz::WaitUntil([&] { return server.Metrics().connectedPeers == 0; }, 15s,
                         [] { std::this_thread::sleep_for(100us); }))
        std::abort();  // a session that never ends
    if (!server.Running()) std::abort();
    return 0;
}
