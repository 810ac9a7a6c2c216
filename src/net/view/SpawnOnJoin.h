#pragma once
// The toolkit's "spawn each player's object": each time this client gets into a room it instantiates
// TemplatePath through the network once, owned by this client (the player's own replicated object).
#include <string>

#include "net/view/NetTypes.h"
#include "net/view/RoomCallbacks.h"
#include "platform/engine_gameobject.h"
#include "platform/engine_math.h"

namespace sa {

class SpawnOnJoin final : public Component, public RoomCallbacks {
public:
    std::string TemplatePath;
    Vec3 Position{0.0f};
    Quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    RpcArgs Data;

    // The object spawned for the current room, or none.
    Ref<GameObject> Spawned() const { return _spawned; }

    Task Start() override;
    void OnJoinedRoom() override;
    void OnLeftRoom() override { _done = false; }
    void OnDisconnected(const std::string& /*cause*/) override { _done = false; }

private:
    void SpawnOnce();
    Ref<GameObject> _spawned;
    bool _done = false;
};

}  // namespace sa
