#pragma once
// The room's notices for whoever wants them: a component derives from RoomCallbacks (NetworkBehaviour
// already does) and is told, while it is alive, active and enabled, of every notice the rooms client
// delivers. Registration follows the object's life: construction registers, destruction forgets.
#include <string>
#include <type_traits>

#include "net/view/NetTypes.h"

namespace sa {

class RoomCallbacks {
public:
    RoomCallbacks();
    RoomCallbacks(const RoomCallbacks&);
    RoomCallbacks& operator=(const RoomCallbacks&) { return *this; }
    virtual ~RoomCallbacks();

    virtual void OnConnectedToMaster() {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRandomFailed(const std::string& /*message*/) {}
    virtual void OnCreateRoomFailed(const std::string& /*message*/) {}
    virtual void OnLeftRoom() {}
    virtual void OnPlayerEnteredRoom(const NetPlayer& /*player*/) {}
    virtual void OnPlayerLeftRoom(const NetPlayer& /*player*/) {}
    virtual void OnMasterClientSwitched(const NetPlayer& /*newMaster*/) {}
    virtual void OnDisconnected(const std::string& /*cause*/) {}
    // The link was lost in a room: the match stays while the client takes its seat back
    // (Network::IsReconnecting()). OnRejoined or OnDisconnected follows.
    virtual void OnReconnecting() {}
    virtual void OnRejoined() {}
};

namespace netview {
// Calls `notice` on every registered target that may hear it now (components: alive, active and
// enabled, not templates), in registration order. A throwing target is logged and skipped.
template <class F>
void NotifyRoomCallbacks(const char* what, F&& notice);
void ForEachRoomCallback(const char* what, void (*call)(RoomCallbacks&, const void*), const void* arg);
}  // namespace netview

template <class F>
void netview::NotifyRoomCallbacks(const char* what, F&& notice) {
    ForEachRoomCallback(
        what, [](RoomCallbacks& t, const void* f) { (*static_cast<const std::remove_reference_t<F>*>(f))(t); },
        &notice);
}

}  // namespace sa
