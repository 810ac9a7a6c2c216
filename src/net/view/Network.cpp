#include "net/view/Network.h"

#include <algorithm>

#include "core/DeploymentSettings.h"
#include "core/Log.h"
#include "net/view/Session.h"
#include "platform/engine_templates.h"

namespace sa {

using netview::Session;

namespace {

netview::Link* LinkInRoom(const char* what, std::string_view subject) {
    netview::Link* link = Session::Get().link();
    if (!link || !link->InRoom()) {
        log::Error("!!! {} ERROR !!! not in a room: {}", what, subject);
        return nullptr;
    }
    return link;
}

netview::Pose ToPose(const Vec3& p, const Quat& q) {
    return netview::Pose{{p.x, p.y, p.z}, {q.x, q.y, q.z, q.w}};
}

Ref<GameObject> Spawn(bool roomObject, std::string_view path, const Vec3& position, const Quat& rotation,
                      const RpcArgs& data) {
    netview::Link* link = LinkInRoom("Instantiate", path);
    if (!link) return {};
    if (!Templates::Has(path)) {
        log::Error("!!! Instantiate ERROR !!! no template '{}'", path);
        return {};
    }
    if (roomObject && !link->IsMasterClient()) {
        log::Error("!!! InstantiateRoomObject ERROR !!! only the master client spawns room objects: {}", path);
        return {};
    }
    const std::string p(path);
    const std::uint32_t id = roomObject ? link->InstantiateRoomObject(p, ToPose(position, rotation), data)
                                        : link->Instantiate(p, ToPose(position, rotation), data);
    return id == 0 ? Ref<GameObject>{} : Session::Get().ObjectOf(id);
}

}  // namespace

void Network::Configure(const DeploymentSettings& settings) {
    Session& s = Session::Get();
    s.address = settings.GetString("rooms.address");
    s.appId = settings.GetString("rooms.app_id");
    SetSendRate(static_cast<int>(settings.GetInt("rooms.send_rate", 20)));
}

void Network::SetGameVersion(std::string version) { Session::Get().gameVersion = std::move(version); }
const std::string& Network::GameVersion() { return Session::Get().gameVersion; }
bool Network::ConnectUsingSettings() { return Session::Get().Connect(); }

void Network::Disconnect() {
    if (netview::Link* link = Session::Get().link()) link->Disconnect();
}

void Network::JoinRandomRoom() {
    if (netview::Link* link = Session::Get().link()) link->JoinRandomRoom();
    else log::Error("!!! JoinRandomRoom ERROR !!! not connected");
}

void Network::JoinRandomOrCreateRoom(const NetRoomOptions& options) {
    if (netview::Link* link = Session::Get().link()) link->JoinRandomOrCreateRoom(options);
    else log::Error("!!! JoinRandomOrCreateRoom ERROR !!! not connected");
}

void Network::CreateRoom(const NetRoomOptions& options) {
    if (netview::Link* link = Session::Get().link()) link->CreateRoom(options);
    else log::Error("!!! CreateRoom ERROR !!! not connected");
}

void Network::LeaveRoom() {
    netview::Link* link = Session::Get().link();
    if (!link || !link->InRoom()) return;
    link->LeaveRoom();
    Session::Get().DropAllObjects();
}

bool Network::IsConnected() {
    const netview::Link* link = Session::Get().link();
    return link && link->IsConnected();
}
bool Network::InRoom() {
    const netview::Link* link = Session::Get().link();
    return link && link->InRoom();
}
bool Network::IsMasterClient() {
    const netview::Link* link = Session::Get().link();
    return link && link->IsMasterClient();
}

NetPlayer Network::LocalPlayer() {
    const Session& s = Session::Get();
    if (const netview::Link* link = s.link()) return link->LocalPlayer();
    return NetPlayer{0, s.userId, s.nickname, -1, true, false};
}

void Network::SetNickName(const std::string& nickname) {
    Session& s = Session::Get();
    s.nickname = nickname;
    if (netview::Link* link = s.link()) link->SetNickName(nickname);
}

std::string Network::NickName() { return Session::Get().nickname; }
void Network::SetUserId(const std::string& userId) { Session::Get().userId = userId; }

std::vector<NetPlayer> Network::PlayerList() {
    const netview::Link* link = Session::Get().link();
    return link ? link->PlayerList() : std::vector<NetPlayer>{};
}
std::optional<NetRoom> Network::CurrentRoom() {
    const netview::Link* link = Session::Get().link();
    return link ? link->CurrentRoom() : std::nullopt;
}
std::optional<NetPlayer> Network::MasterClient() {
    const netview::Link* link = Session::Get().link();
    return link ? link->MasterClient() : std::nullopt;
}
int Network::CountOfPlayersInRooms() {
    const netview::Link* link = Session::Get().link();
    return link ? link->CountOfPlayersInRooms() : 0;
}

std::string Network::ChatTicket() {
    const netview::Link* link = Session::Get().link();
    return link ? link->ChatTicket() : std::string();
}
std::string Network::ServerAddress() { return Session::Get().ConnectedAddress(); }
std::string Network::EntryFailure() { return Session::Get().EntryFailure(); }

std::optional<EmbeddedChatService> Network::EmbeddedChat() {
    const Session& session = Session::Get();
    const std::uint16_t port = session.EmbeddedChatPort();
    if (port == 0) return std::nullopt;
    return EmbeddedChatService{"127.0.0.1", port, session.EmbeddedAppId()};
}

Ref<GameObject> Network::Instantiate(std::string_view templatePath, const Vec3& position, const Quat& rotation,
                                     const RpcArgs& data) {
    return Spawn(false, templatePath, position, rotation, data);
}

Ref<GameObject> Network::InstantiateRoomObject(std::string_view templatePath, const Vec3& position,
                                               const Quat& rotation, const RpcArgs& data) {
    return Spawn(true, templatePath, position, rotation, data);
}

void Network::Destroy(const NetworkView& view) {
    if (!view.IsBound()) {
        log::Error("!!! Destroy ERROR !!! '{}' was not spawned through the network", view.name());
        return;
    }
    netview::Link* link = LinkInRoom("Destroy", view.name());
    if (!link) return;
    // The service refuses anyone else too; refusing here keeps the local copy consistent.
    if (!link->IsMine(view.RootViewID()) && !link->IsMasterClient()) {
        log::Error("!!! Destroy ERROR !!! view {} belongs to another player", view.RootViewID());
        return;
    }
    link->Destroy(view.RootViewID());
}

void Network::Destroy(const GameObject& object) {
    const NetworkView* view = object.GetComponent<NetworkView>();
    if (!view) view = object.GetComponentInChildren<NetworkView>(true);
    if (!view) {
        log::Error("!!! Destroy ERROR !!! '{}' has no NetworkView", object.name());
        return;
    }
    Destroy(*view);
}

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
    s.sendRate = std::clamp(ticksPerSecond, 1, 100);
    if (netview::Link* link = s.link()) link->SetSendRate(s.sendRate);
}

void Network::Shutdown() { Session::Get().Shutdown(); }

}  // namespace sa
