#include "rooms/ConnectAndJoinRandom.h"

#include "core/Log.h"
#include "platform/engine.h"
#include "platform/settings_store.h"

namespace sa {
namespace {
constexpr std::int32_t kRejoinWindowMs = 20000;
}  // namespace

std::string ConnectAndJoinRandom::GameVersion() const {
    return std::to_string(Version) + "." + std::to_string(SceneManager::GetActiveScene().buildIndex());
}

Task ConnectAndJoinRandom::Start() {
    if (AutoConnect) ConnectNow();
    co_return;
}

NetRoomOptions ConnectAndJoinRandom::RoomOptions() const {
    NetRoomOptions options;
    options.maxPlayers = MaxPlayers;
    // Unset, the room keeps a dropped player's seat long enough for its game to reconnect and rejoin
    // through an outage of some twenty seconds (a player who quits gives the seat up at once).
    options.playerTtlMs = playerTTL >= 0 ? playerTTL : kRejoinWindowMs;
    options.emptyRoomTtlMs = 0;
    options.cleanupCacheOnLeave = false;
    options.publishUserId = true;
    return options;
}

void ConnectAndJoinRandom::ConnectNow() {
    log::Info("ConnectAndJoinRandom.ConnectNow() will now connect to the rooms service.");
    // The nickname goes with the connect, so the room's player list (and every board made from it)
    // shows the display name from the first notice on.
    Network::SetNickName(SettingsStore::GetString("display_name"));
    Network::SetGameVersion(GameVersion());
    if (!Network::ConnectUsingSettings()) log::Error("!!! ConnectNow ERROR !!! the rooms connection could not start");
}

void ConnectAndJoinRandom::OnConnectedToMaster() {
    log::Info("OnConnectedToMaster() was called by the rooms service. Now this client is connected. Calling JoinRandomRoom().");
    // Joining an open room or creating one is a single step on the service, so games that start
    // within a round trip of each other meet in one room instead of each creating its own.
    Network::JoinRandomOrCreateRoom(RoomOptions());
}

void ConnectAndJoinRandom::OnJoinRandomFailed(const std::string& /*message*/) {
    log::Info("OnJoinRandomFailed() was called by the rooms service. No random room available, so we create one.");
    Network::CreateRoom(RoomOptions());
}

void ConnectAndJoinRandom::OnJoinedRoom() {
    log::Info("OnJoinedRoom() called by the rooms service. Now this client is in a room.");
    const std::string nickname = SettingsStore::GetString("display_name");
    Network::SetNickName(nickname);
    const auto room = Network::CurrentRoom();
    const std::string name = room ? room->name : std::string();
    log::Info("### OnJoinedRoom ### Room name: {} ###", name);
    if (OnJoinedRoomEvent) OnJoinedRoomEvent(nickname, name);
}

void ConnectAndJoinRandom::OnDisconnected(const std::string& cause) {
    log::Info("OnDisconnected({})", cause);
    if (OnDisconnectedEvent) OnDisconnectedEvent();
}

void PlayerSpawner::OnJoinedRoom() { Network::Instantiate(playerTemplate, Vec3{0.0f}, math::Identity()); }

}  // namespace sa
