#include "net/view/SpawnOnJoin.h"

#include "core/Log.h"
#include "net/view/Network.h"

namespace sa {

// Already in the room when the component starts (its scene loaded after the join): spawn now.
Task SpawnOnJoin::Start() {
    if (Network::InRoom()) SpawnOnce();
    return {};
}

void SpawnOnJoin::OnJoinedRoom() { SpawnOnce(); }

void SpawnOnJoin::SpawnOnce() {
    if (_done || TemplatePath.empty()) return;
    _done = true;
    _spawned = Network::Instantiate(TemplatePath, Position, Rotation, Data);
    if (!_spawned) log::Error("!!! SpawnOnJoin ERROR !!! could not spawn '{}'", TemplatePath);
}

}  // namespace sa
