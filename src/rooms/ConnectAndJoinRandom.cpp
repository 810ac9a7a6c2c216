#include "rooms/ConnectAndJoinRandom.h"

#include "core/Log.h"
#include "platform/engine.h"
#include "platform/settings_store.h"

namespace sa {

std::string ConnectAndJoinRandom::GameVersion() const {
    return std::to_string(Version) + "." + std::to_string(SceneManager::GetActiveScene().buildIndex());
}

void ConnectAndJoinRandom::Awake() { MatchNet::AddListener(this); }

void ConnectAndJoinRandom::OnDestroy() { MatchNet::RemoveListener(this); }

Task ConnectAndJoinRandom::Start() {
    if (AutoConnect) ConnectNow();
    co_return;
}

void ConnectAndJoinRandom::ConnectNow() {
    log::Info("ConnectAndJoinRandom.ConnectNow() will now connect to the rooms service.");
    MatchNet::Backend().Connect(GameVersion());
}

void ConnectAndJoinRandom::OnConnectedToMaster() {
    log::Info("OnConnectedToMaster() was called by the rooms service. Now this client is connected. Calling JoinRandomRoom().");
    MatchNet::Backend().JoinRandomRoom();
}

void ConnectAndJoinRandom::OnJoinRandomFailed() {
    log::Info("OnJoinRandomFailed() was called by the rooms service. No random room available, so we create one.");
    MatchNet::Backend().CreateRoom(MaxPlayers, playerTTL);
}

void ConnectAndJoinRandom::OnJoinedRoom() {
    log::Info("OnJoinedRoom() called by the rooms service. Now this client is in a room.");
    const std::string nickname = SettingsStore::GetString("display_name");
    MatchNet::Backend().SetNickName(nickname);
    const std::string room = MatchNet::Backend().RoomName();
    log::Info("### OnJoinedRoom ### Room name: {} ###", room);
    if (OnJoinedRoomEvent) OnJoinedRoomEvent(nickname, room);
}

void ConnectAndJoinRandom::OnDisconnected(const std::string& cause) {
    log::Info("OnDisconnected({})", cause);
    if (OnDisconnectedEvent) OnDisconnectedEvent();
}

void PlayerSpawner::OnJoinedRoom() {
    MatchNet::Instantiate(playerTemplate, Vec3{0.0f}, math::Identity());
}

}  // namespace sa
