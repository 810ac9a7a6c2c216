#pragma once
// Base of a component that takes part in replication: reaches the NetworkView of its object, answers
// RPCs through its class's RpcTable, streams its state with OnSerializeView (one function for both
// directions), and hears the room's notices.
#include "net/view/RoomCallbacks.h"
#include "net/view/RpcTable.h"
#include "net/view/StateStream.h"
#include "platform/engine_gameobject.h"

namespace sa {

class NetworkView;

class NetworkBehaviour : public Component, public RoomCallbacks {
public:
    // The view on this object or the nearest parent that has one, or nullptr.
    NetworkView* networkView() const;
    // This client runs the object (its owner, or the master client for a room object).
    bool IsMine() const;

    // On the owner: write this tick's values; elsewhere: read them in the same order.
    virtual void OnSerializeView(StateStream& /*stream*/) {}
    // This class's RPC handlers (none by default).
    virtual const RpcTable& Rpcs() const;
    // The object has just been spawned through the network, on this client (views bound and
    // findable, Awake already run).
    virtual void OnNetworkInstantiate() {}

protected:
    NetworkBehaviour() = default;
    NetworkBehaviour(const NetworkBehaviour&) = default;
    NetworkBehaviour& operator=(const NetworkBehaviour&) { return *this; }
};

}  // namespace sa
