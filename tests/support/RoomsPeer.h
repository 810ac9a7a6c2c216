#pragma once
// Another player in a test: a bare rooms client (over ENet, or in-process to the local service) that
// records what it hears. Pump it with Service() and Flush() like a game frame would.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "net/rooms/RoomsClient.h"

namespace sa::testing {

struct RoomsPeer final : RoomsListener {
    explicit RoomsPeer(RoomsTransportFactory transports = CreateEnetTransport)
        : link(std::make_unique<RoomsClient>(std::move(transports))) {
        link->AddListener(this);
    }
    ~RoomsPeer() override { link->RemoveListener(this); }
    RoomsPeer(const RoomsPeer&) = delete;
    RoomsPeer& operator=(const RoomsPeer&) = delete;

    std::unique_ptr<RoomsClient> link;
    std::vector<InstantiateInfo> spawns;
    std::vector<std::string> rpcs;  // "<view>:<method>/<argument count> from <user id>"
    std::vector<std::pair<std::string, RpcArgs>> rpcCalls;  // each RPC's method and arguments
    std::vector<std::pair<uint32_t, RpcArgs>> states;
    std::vector<uint32_t> despawns;
    std::vector<std::string> notices;
    bool connected = false;

    void OnConnectedToMaster() override { connected = true; }
    void OnInstantiate(const InstantiateInfo& s) override { spawns.push_back(s); }
    void OnDestroy(uint32_t id) override { despawns.push_back(id); }
    void OnRpc(uint32_t id, const std::string& method, const RpcArgs& args, const RpcInfo& info) override {
        rpcs.push_back(fmt::format("{}:{}/{} from {}", id, method, args.size(), info.Sender.userId));
        rpcCalls.emplace_back(method, args);
    }
    void OnState(uint32_t id, const RpcArgs& values) override { states.emplace_back(id, values); }
    void OnMasterClientSwitched(const RoomPlayer& p) override { notices.push_back("master:" + p.userId); }
    void OnPlayerLeftRoom(const RoomPlayer& p) override { notices.push_back("left:" + p.userId); }
    bool HasRpc(const std::string& text) const { return std::find(rpcs.begin(), rpcs.end(), text) != rpcs.end(); }
    void Pump() {
        link->Service();
        link->Flush();
    }
};

}  // namespace sa::testing
