/*
 * Forwards the game's static network calls to the single Session and to the rooms client it holds,
 * which may be absent. Connection settings live in the Session, so they can be set before there is
 * a client; the nickname and send rate are also passed to a client that exists. Without a client,
 * queries answer with a neutral value such as false, 0 or empty, while joins and creates log an
 * error. Spawning and destroying need a joined room and pass further checks before the client is
 * asked, and spawned objects are found again through the Session by view id.
 */
#include "net/view/Network.h"

#include <algorithm>

#include "core/DeploymentSettings.h"
#include "core/Log.h"
#include "net/view/Session.h"
#include "platform/engine_templates.h"

namespace sa {

using netview::Session;

namespace {

// Gate for calls that need a room. It logs the refusal itself, with the operation and its subject,
// so callers only have to return on nullptr.
Rooms* JoinedRooms(const char* what, std::string_view subject) {
    Rooms* link = Session::Get().rooms();
    if (!link || !link->InRoom()) {
        log::Error("!!! {} ERROR !!! not in a room: {}", what, subject);
        return nullptr;
    }
    return link;
}

WireVec3 ToWire(const Vec3& p) { return WireVec3{p.x, p.y, p.z}; }
WireQuat ToWire(const Quat& q) { return WireQuat{q.x, q.y, q.z, q.w}; }

// Shared path of both Instantiate calls. The room, the template and, for room objects, the master
// role are checked in that order; the first failure is logged and gives an empty Ref with nothing
// sent.
Ref<GameObject> Spawn(bool roomObject, std::string_view path, const Vec3& position, const Quat& rotation,
                      const RpcArgs& data) {
    Rooms* link = JoinedRooms("Instantiate", path);
    if (!link) return {};
    // Checked before the client is asked, so a path this program cannot build is never announced
    // to the room.
    if (!Templates::Has(path)) {
        log::Error("!!! Instantiate ERROR !!! no template '{}'", path);
        return {};
    }
    if (roomObject && !link->IsMasterClient()) {
        log::Error("!!! InstantiateRoomObject ERROR !!! only the master client spawns room objects: {}", path);
        return {};
    }
    const std::string p(path);
    const std::uint32_t id = roomObject ? link->InstantiateRoomObject(p, ToWire(position), ToWire(rotation), data)
                                        : link->Instantiate(p, ToWire(position), ToWire(rotation), data);
    // Id 0 means nothing was spawned. For any other id, ObjectOf relies on the object having been
    // registered during the call above.
    return id == 0 ? Ref<GameObject>{} : Session::Get().ObjectOf(id);
}

}  // namespace

// The address and app id are only stored here, and a later connect uses them. The rate goes
// through SetSendRate, so it is clamped and also reaches a client that already exists.
void Network::Configure(const DeploymentSettings& settings) {
    Session& s = Session::Get();
    s.address = settings.GetString("rooms.address");
    s.appId = settings.GetString("rooms.app_id");
    SetSendRate(static_cast<int>(settings.GetInt("rooms.send_rate", 20)));
}

void Network::SetGameVersion(std::string version) { Session::Get().gameVersion = std::move(version); }
const std::string& Network::GameVersion() { return Session::Get().gameVersion; }
bool Network::ConnectUsingSettings() { return Session::Get().Connect(); }
void Network::UseLocalService(std::optional<LocalRoomsService> service) { Session::Get().UseLocalService(std::move(service)); }

void Network::Disconnect() {
    if (Rooms* link = Session::Get().rooms()) link->Disconnect();
}

void Network::JoinRandomRoom() {
    if (Rooms* link = Session::Get().rooms()) link->JoinRandomRoom();
    else log::Error("!!! JoinRandomRoom ERROR !!! not connected");
}

void Network::JoinRandomOrCreateRoom(const NetRoomOptions& options) {
    if (Rooms* link = Session::Get().rooms()) link->JoinRandomOrCreateRoom(options);
    else log::Error("!!! JoinRandomOrCreateRoom ERROR !!! not connected");
}

void Network::CreateRoom(const NetRoomOptions& options) {
    if (Rooms* link = Session::Get().rooms()) link->CreateRoom(options);
    else log::Error("!!! CreateRoom ERROR !!! not connected");
}

void Network::LeaveRoom() {
    Rooms* link = Session::Get().rooms();
    // Outside a room this returns without logging, and the Session's objects are left as they are.
    if (!link || !link->InRoom()) return;
    link->LeaveRoom();
    // Local copies go at once, without waiting for the service to confirm the leave.
    Session::Get().DropAllObjects();
}

bool Network::IsConnected() {
    const Rooms* link = Session::Get().rooms();
    return link && link->IsConnected();
}
bool Network::InRoom() {
    const Rooms* link = Session::Get().rooms();
    return link && link->InRoom();
}
bool Network::IsMasterClient() {
    const Rooms* link = Session::Get().rooms();
    return link && link->IsMasterClient();
}

NetPlayer Network::LocalPlayer() {
    const Session& s = Session::Get();
    if (const Rooms* link = s.rooms()) return link->LocalPlayer();
    return NetPlayer{0, s.userId, s.nickname, -1, true, false};
}

void Network::SetNickName(const std::string& nickname) {
    Session& s = Session::Get();
    // Stored even with no client, so the name outlasts the moment and LocalPlayer can report it
    // before a connect.
    s.nickname = nickname;
    if (Rooms* link = s.rooms()) link->SetNickName(nickname);
}

std::string Network::NickName() { return Session::Get().nickname; }
void Network::SetUserId(const std::string& userId) { Session::Get().userId = userId; }

std::vector<NetPlayer> Network::PlayerList() {
    const Rooms* link = Session::Get().rooms();
    return link ? link->PlayerList() : std::vector<NetPlayer>{};
}
std::optional<NetRoom> Network::CurrentRoom() {
    const Rooms* link = Session::Get().rooms();
    return link ? link->CurrentRoom() : std::nullopt;
}
std::optional<NetPlayer> Network::MasterClient() {
    const Rooms* link = Session::Get().rooms();
    return link ? link->MasterClient() : std::nullopt;
}
int Network::CountOfPlayersInRooms() {
    const Rooms* link = Session::Get().rooms();
    // 0 therefore means either that nobody is in a room or that there is no client; IsConnected
    // tells them apart.
    return link ? link->CountOfPlayersInRooms() : 0;
}

std::string Network::ChatTicket() {
    const Rooms* link = Session::Get().rooms();
    return link ? link->ChatTicket() : std::string();
}
std::string Network::ServerAddress() { return Session::Get().ConnectedAddress(); }
std::string Network::EntryFailure() { return Session::Get().EntryFailure(); }
bool Network::IsReconnecting() {
    const Rooms* link = Session::Get().rooms();
    return link && link->IsReconnecting();
}
std::string Network::RoomLost() { return Session::Get().RoomLost(); }
std::uint32_t Network::FreeViewIds() {
    const Rooms* link = Session::Get().rooms();
    return link ? link->FreeViewIds() : 0;
}
void Network::ReserveViewIds(std::uint32_t count) {
    // Without a client the request is dropped, not kept for later, and FreeViewIds goes on
    // answering 0.
    if (Rooms* link = Session::Get().rooms()) link->ReserveViewIds(count);
}

std::optional<EmbeddedChatService> Network::EmbeddedChat() { return Session::Get().LocalChat(); }

Ref<GameObject> Network::Instantiate(std::string_view templatePath, const Vec3& position, const Quat& rotation,
                                     const RpcArgs& data) {
    return Spawn(false, templatePath, position, rotation, data);
}

Ref<GameObject> Network::InstantiateRoomObject(std::string_view templatePath, const Vec3& position,
                                               const Quat& rotation, const RpcArgs& data) {
    return Spawn(true, templatePath, position, rotation, data);
}

// Asks for the whole spawned object to go: ownership and the request both use the root view id, so
// passing a child's view has the same effect as passing the root's. An unbound view is turned away
// first, as it has no network id to act on.
void Network::Destroy(const NetworkView& view) {
    if (!view.IsBound()) {
        log::Error("!!! Destroy ERROR !!! '{}' was not spawned through the network", view.name());
        return;
    }
    Rooms* link = JoinedRooms("Destroy", view.name());
    if (!link) return;
    // The service refuses anyone else too; refusing here keeps the local copy consistent.
    if (!link->IsMine(view.RootViewID()) && !link->IsMasterClient()) {
        log::Error("!!! Destroy ERROR !!! view {} belongs to another player", view.RootViewID());
        return;
    }
    link->Destroy(view.RootViewID());
}

void Network::Destroy(const GameObject& object) {
    // The object's own view is preferred and its children are searched only if it has none.
    // Parents are not searched.
    const NetworkView* view = object.GetComponent<NetworkView>();
    if (!view) view = object.GetComponentInChildren<NetworkView>(true);
    if (!view) {
        log::Error("!!! Destroy ERROR !!! '{}' has no NetworkView", object.name());
        return;
    }
    Destroy(*view);
}

// True means the view was found, not that the object is gone: the Destroy it calls may still log
// an error and refuse, for instance when another player owns the object.
bool Network::DestroyById(std::uint32_t viewId) {
    const NetworkView* view = FindView(viewId);
    if (!view) return false;
    Destroy(*view);
    return true;
}

NetworkView* Network::FindView(std::uint32_t viewId) { return Session::Get().FindView(viewId); }

int Network::SendRate() { return Session::Get().sendRate; }

void Network::SetSendRate(int ticksPerSecond) {
    Session& s = Session::Get();
    // Keeps the rate from 1 to 100: 0 becomes 1 and 250 becomes 100. The clamped value is what
    // SendRate returns and what the client gets.
    s.sendRate = std::clamp(ticksPerSecond, 1, 100);
    if (Rooms* link = s.rooms()) link->SetSendRate(s.sendRate);
}

void Network::Shutdown() { Session::Get().Shutdown(); }

}  // namespace sa
