#pragma once
// A replicated object's identity on every client: its view id, owner, whether this client runs it,
// the template it was spawned from with its instantiation data, the components whose state it streams
// each network tick, and delivery of RPCs to the handlers on its object.
//
// An object spawned through the network gets one view id per NetworkView in its hierarchy, in
// hierarchy order: the first is the id the rooms service allocated, the others derive from it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/view/NetTypes.h"
#include "net/view/StateStream.h"
#include "platform/engine_gameobject.h"

namespace sa {

class NetworkView final : public Component {
public:
    NetworkView() = default;
    // A copy made while the network spawns an object takes that object's identity.
    NetworkView(const NetworkView& other);
    NetworkView& operator=(const NetworkView&) = delete;
    ~NetworkView() override;

    std::uint32_t ViewID() const { return _viewId; }
    // The view id of the spawned object this view belongs to (its first view).
    std::uint32_t RootViewID() const { return _rootViewId; }
    int SubIndex() const { return _subIndex; }
    // The creator's actor number; 0 for a room object.
    std::int32_t CreatorActorNr() const { return _creatorActor; }
    // Whose it is: the creator while in the room, the master client for a room object; none once the
    // creator has left (its identity, and what it may send as it, is never handed on).
    std::optional<NetPlayer> Owner() const;
    // Who runs it now: the creator while in the room; the master client for a room object and for a
    // departed creator's objects (until the master destroys them). The one rule is the rooms client's.
    std::optional<NetPlayer> Runner() const;
    // This client is its Runner.
    bool IsMine() const;
    bool IsRoomObject() const { return _isRoomObject; }
    // Spawned through the network (a view built any other way has id 0 and sends nothing).
    bool IsBound() const { return _viewId != 0; }
    const RpcArgs& InstantiationData() const { return _data; }
    const std::string& TemplatePath() const { return _templatePath; }

    // Components whose OnSerializeView is written on the owner and read elsewhere, in this order.
    std::vector<Ref<Component>> ObservedComponents;
    // On an object's first view: its stream goes every this many network ticks (1: every tick).
    int TicksPerSend = 1;
    void Observe(Component& component) { ObservedComponents.emplace_back(&component); }

    // Calls `method` on the handlers of this object's components on the target clients.
    template <class... A>
    void RPC(std::string_view method, RpcTarget target, A&&... args) const;
    void RpcWith(std::string_view method, RpcTarget target, RpcArgs args) const;

    // For the network layer: runs every handler named `method` on this object's components.
    void DeliverRpc(const std::string& method, const RpcArgs& args, const RpcInfo& info);
    // Writes (owner) or reads (others) every observed component; false when none is observed.
    bool Stream(StateStream& stream);

    void OnDestroy() override;

private:
    friend struct NetworkViewBinding;
    std::uint32_t _viewId = 0;
    std::uint32_t _rootViewId = 0;
    int _subIndex = 0;
    std::int32_t _creatorActor = 0;
    bool _isRoomObject = false;
    RpcArgs _data;
    std::string _templatePath;
};

template <class... A>
void NetworkView::RPC(std::string_view method, RpcTarget target, A&&... args) const {
    RpcWith(method, target, RpcArgs{RpcArg(std::forward<A>(args))...});
}

}  // namespace sa
