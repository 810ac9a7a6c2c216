// The rooms client on arbitrary packets from the service, once welcomed and in a room: whatever
// arrives, it neither crashes nor lets a listener that calls back into it (spawning, calling,
// destroying, leaving) break its own state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>

#include "net/rooms/RoomsClient.h"
#include "net/wire/RoomsMessages.h"

namespace {

// Packets queued by the fuzzer arrive one by one; what the client sends is dropped.
struct Script {
    std::deque<sa::TransportEvent> incoming;
    int64_t nowMs = 1;
};

class ScriptedTransport final : public sa::RoomsTransport {
public:
    explicit ScriptedTransport(Script& script) : _script(script) {}
    bool Open(const std::string&) override {
        _script.incoming.push_front({sa::TransportEvent::Kind::Connected, {}, 0});
        return true;
    }
    void Send(sa::wire::Channel, const std::vector<char>&) override {}
    void Flush() override {}
    bool Poll(sa::TransportEvent& event) override {
        if (_script.incoming.empty()) return false;
        event = std::move(_script.incoming.front());
        _script.incoming.pop_front();
        return true;
    }
    void Disconnect(sa::wire::DisconnectCode) override {}
    void DisconnectNow(sa::wire::DisconnectCode) override {}
    void Reset() override {}
    int64_t NowMs() const override { return _script.nowMs; }

private:
    Script& _script;
};

// A listener that does what game code does from inside notices.
class Busy final : public sa::RoomsListener {
public:
    explicit Busy(sa::RoomsClient& client) : _client(client) {}
    void OnInstantiate(const sa::InstantiateInfo& o) override {
        if (_client.IsMine(o.viewId) && !_client.Runner(o.viewId)) std::abort();  // runs it, yet nobody does
        _client.Rpc(o.viewId, "Hello", sa::RpcTarget::All, {});
    }
    void OnRpc(uint32_t viewId, const std::string& method, const sa::RpcArgs&, const sa::RpcInfo&) override {
        if (method == "Hello" && ++_calls < 4) _client.Instantiate("Echo", {}, {}, {});
        if (method.size() == 1) _client.Destroy(viewId);
        if (method.size() == 2) _client.LeaveRoom();
    }
    void OnPlayerLeftRoom(const sa::RoomPlayer&) override { (void)_client.PlayerList(); }
    void OnMasterClientSwitched(const sa::RoomPlayer&) override { (void)_client.IsMasterClient(); }

private:
    sa::RoomsClient& _client;
    int _calls = 0;
};

std::vector<char> Packet(const std::vector<char>& encoded) { return encoded; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace sa;
    Script script;
    RoomsClient client([&script] { return std::make_unique<ScriptedTransport>(script); });
    Busy busy(client);
    client.AddListener(&busy);
    if (!client.Connect(RoomsSettings{"in-process", "app", "1", "me", "Me"})) std::abort();
    client.Service();  // connected: the hello goes out

    wire::JoinedRoom joined;
    joined.roomName = "room";
    joined.localActor = 2;
    joined.masterActor = 1;
    joined.players = {{1, "master", "Master", 0}, {2, "me", "Me", 1}};
    joined.viewIdFirst = 1000;
    joined.viewIdCount = 256;
    script.incoming.push_back({TransportEvent::Kind::Received, Packet(wire::Encode(wire::Welcome{"me", 2})), 0});
    script.incoming.push_back({TransportEvent::Kind::Received, {}, 0});  // an empty packet
    client.Service();
    client.JoinRandomRoom();
    script.incoming.push_back({TransportEvent::Kind::Received, Packet(wire::Encode(joined)), 0});
    client.Service();
    if (!client.InRoom()) std::abort();

    const auto* bytes = reinterpret_cast<const char*>(data);
    script.incoming.push_back({TransportEvent::Kind::Received, std::vector<char>(bytes, bytes + size), 0});
    script.nowMs += 1000;
    client.Service();
    (void)client.StreamTickDue();
    client.Flush();
    for (const RoomPlayer& p : client.PlayerList()) {
        if (p.actorNumber == 0) std::abort();
    }
    client.RemoveListener(&busy);
    return 0;
}
