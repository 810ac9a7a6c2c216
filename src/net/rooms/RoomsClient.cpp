#include "net/rooms/RoomsClient.h"

#include <algorithm>

#include "core/Log.h"
#include "net/wire/RoomsMessages.h"

namespace sa {
namespace {

constexpr int64_t kDisconnectGraceMs = 1000;
// A service that has not answered the connect by then is taken as absent; ENet alone would wait
// through its retransmissions for 15 seconds.
constexpr int64_t kConnectTimeoutMs = 5000;

}  // namespace

const char* ToString(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None: return "None";
        case DisconnectCause::ClientRequest: return "ClientRequest";
        case DisconnectCause::ConnectFailed: return "ConnectFailed";
        case DisconnectCause::Refused: return "Refused";
        case DisconnectCause::RuleBroken: return "RuleBroken";
        case DisconnectCause::ServerShutdown: return "ServerShutdown";
        case DisconnectCause::Timeout: return "Timeout";
    }
    return "None";
}

// The connection and the frame's outgoing traffic: reliable messages in call order, and the newest
// state of each object, both batched into packets under the wire's bound.
class RoomsClient::Link {
public:
    explicit Link(std::unique_ptr<RoomsTransport> t) : transport(std::move(t)) {}

    std::unique_ptr<RoomsTransport> transport;
    bool connected = false;
    bool disconnectRequested = false;
    int64_t disconnectAtMs = 0;
    int64_t openedAtMs = 0;

    // False when the message is over the packet bound and so is not sent.
    bool QueueReliable(std::vector<char> encoded) {
        if (encoded.size() > wire::limits::kMaxPacketBytes) return false;
        // The service refuses (and drops the sender of) a packet over either bound, bytes or messages.
        if (!_reliable.Empty() && (_reliable.Size() + encoded.size() > wire::limits::kMaxPacketBytes ||
                                   _reliable.Count() >= wire::limits::kMaxMessagesPerPacket))
            Close();
        _reliable.AppendEncoded(encoded);
        return true;
    }

    void QueueState(uint32_t viewId, std::vector<char> encoded) {
        if (encoded.size() > wire::limits::kMaxPacketBytes) return;
        const auto it = std::find_if(_states.begin(), _states.end(), [&](const auto& s) { return s.first == viewId; });
        if (it != _states.end()) it->second = std::move(encoded);
        else _states.emplace_back(viewId, std::move(encoded));
    }

    void Flush() {
        if (!connected) return;
        Close();
        for (auto& bytes : _packets) transport->Send(wire::kReliableChannel, bytes);
        _packets.clear();
        wire::PacketWriter batch;
        for (const auto& [id, bytes] : _states) {
            if (!batch.Empty() && (batch.Size() + bytes.size() > 1200 || batch.Count() >= wire::limits::kMaxMessagesPerPacket))
                transport->Send(wire::kStreamChannel, batch.Take());
            batch.AppendEncoded(bytes);
        }
        if (!batch.Empty()) transport->Send(wire::kStreamChannel, batch.Take());
        _states.clear();
        transport->Flush();
    }

    void DropQueued() {
        _reliable.Clear();
        _packets.clear();
        _states.clear();
    }

private:
    void Close() {
        if (!_reliable.Empty()) _packets.push_back(_reliable.Take());
    }
    wire::PacketWriter _reliable;
    std::vector<std::vector<char>> _packets;
    std::vector<std::pair<uint32_t, std::vector<char>>> _states;
};

RoomsClient::RoomsClient() : RoomsClient(CreateEnetTransport) {}

RoomsClient::RoomsClient(RoomsTransportFactory transports) : _transports(std::move(transports)) {}

RoomsClient::~RoomsClient() {
    if (_link) {
        _link->Flush();
        _link->transport->DisconnectNow(wire::DisconnectCode::ClientRequest);
    }
}

int64_t RoomsClient::NowMs() const {
    if (_clock) return _clock();
    return _link ? _link->transport->NowMs() : 0;
}

void RoomsClient::AddListener(RoomsListener* listener) {
    if (listener != nullptr && std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end())
        _listeners.push_back(listener);
}

void RoomsClient::RemoveListener(RoomsListener* listener) {
    const auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it == _listeners.end()) return;
    // A listener may remove itself (or another) while being notified.
    if (_notifying > 0) *it = nullptr;
    else _listeners.erase(it);
}

void RoomsClient::Notify(const std::function<void(RoomsListener&)>& f) {
    ++_notifying;
    for (std::size_t i = 0; i < _listeners.size(); ++i) {
        if (_listeners[i] != nullptr) f(*_listeners[i]);
    }
    if (--_notifying == 0) std::erase(_listeners, nullptr);
}

bool RoomsClient::Connect(const RoomsSettings& settings) {
    if (_state != RoomsState::Disconnected) {
        log::Error("!!! Connect ERROR !!! already connected or connecting");
        return false;
    }
    _settings = settings;
    _link = std::make_unique<Link>(_transports());
    if (!_link->transport->Open(settings.address)) {
        log::Error("!!! Connect ERROR !!! cannot reach rooms service at {}", settings.address);
        _link.reset();
        return false;
    }
    _link->openedAtMs = NowMs();
    _state = RoomsState::Connecting;
    _welcomed = false;
    _everConnected = false;
    _refusal.clear();
    return true;
}

void RoomsClient::Disconnect() {
    if (!_link || _state == RoomsState::Disconnected || _state == RoomsState::Disconnecting) return;
    _link->Flush();
    _link->disconnectRequested = true;
    _link->disconnectAtMs = NowMs();
    if (_link->connected) _link->transport->Disconnect(wire::DisconnectCode::ClientRequest);
    else _link->transport->Reset();
    _state = RoomsState::Disconnecting;
    if (!_link->connected) HandleDisconnect(static_cast<uint32_t>(wire::DisconnectCode::ClientRequest));
}

void RoomsClient::Join(uint8_t mode, const RoomOptions& options) {
    if (_state != RoomsState::ConnectedToMaster) {
        log::Error("!!! JoinRoom ERROR !!! not connected to the rooms service, or already in a room");
        return;
    }
    _state = RoomsState::Joining;
    _link->QueueReliable(wire::Encode(wire::JoinRoom{static_cast<wire::JoinMode>(mode), options}));
}

void RoomsClient::JoinRandomRoom() { Join(static_cast<uint8_t>(wire::JoinMode::Random), {}); }
void RoomsClient::CreateRoom(const RoomOptions& options) { Join(static_cast<uint8_t>(wire::JoinMode::Create), options); }
void RoomsClient::JoinRandomOrCreateRoom(const RoomOptions& options) {
    Join(static_cast<uint8_t>(wire::JoinMode::RandomOrCreate), options);
}

void RoomsClient::LeaveRoom() {
    if (_state != RoomsState::Joined && _state != RoomsState::Joining) return;
    _link->QueueReliable(wire::Encode(wire::LeaveRoom{}));
    ClearRoom();
    _state = RoomsState::Leaving;
}

void RoomsClient::SetNickName(const std::string& nickname) {
    _settings.nickname = nickname;
    if (const auto it = _players.find(_localActor); it != _players.end()) it->second.nickName = nickname;
    if (IsConnected()) _link->QueueReliable(wire::Encode(wire::Nickname{0, nickname}));
}

void RoomsClient::SetSendRate(int ticksPerSecond) { _sendRate = std::clamp(ticksPerSecond, 1, 100); }
void RoomsClient::SetClock(std::function<int64_t()> nowMs) { _clock = std::move(nowMs); }

int RoomsClient::SocketHandle() const { return _link ? _link->transport->SocketHandle() : -1; }

bool RoomsClient::StreamTickDue() {
    if (!InRoom()) return false;
    const int64_t now = NowMs();
    if (now < _nextTickMs) return false;
    const int64_t period = 1000 / _sendRate;
    // A long frame does not make a burst of ticks.
    _nextTickMs = now - _nextTickMs > period ? now + period : _nextTickMs + period;
    return true;
}

void RoomsClient::Service() {
    TransportEvent ev;
    while (_link && _link->transport->Poll(ev)) {
        switch (ev.kind) {
            case TransportEvent::Kind::Connected: {
                _link->connected = true;
                _everConnected = true;
                wire::Hello hello;
                hello.appId = _settings.appId;
                hello.gameVersion = _settings.gameVersion;
                hello.userId = _settings.userId;
                hello.nickname = _settings.nickname;
                _link->QueueReliable(wire::Encode(hello));
                _link->Flush();
                break;
            }
            case TransportEvent::Kind::Received: HandlePacket(ev.bytes.data(), ev.bytes.size()); break;
            case TransportEvent::Kind::Disconnected: HandleDisconnect(ev.code); break;
        }
    }
    if (_link && _link->disconnectRequested && NowMs() - _link->disconnectAtMs > kDisconnectGraceMs) {
        _link->transport->Reset();
        HandleDisconnect(static_cast<uint32_t>(wire::DisconnectCode::ClientRequest));
    } else if (_link && !_link->connected && NowMs() - _link->openedAtMs > kConnectTimeoutMs) {
        _link->transport->Reset();
        HandleDisconnect(0);  // never connected: ConnectFailed
    }
}

void RoomsClient::Flush() {
    if (_link) _link->Flush();
}

void RoomsClient::HandleDisconnect(uint32_t code) {
    DisconnectCause cause = DisconnectCause::Timeout;
    if (_link && _link->disconnectRequested) cause = DisconnectCause::ClientRequest;
    else if (!_everConnected) cause = DisconnectCause::ConnectFailed;
    else if (code == static_cast<uint32_t>(wire::DisconnectCode::Refused)) cause = DisconnectCause::Refused;
    else if (code == static_cast<uint32_t>(wire::DisconnectCode::RuleBroken)) cause = DisconnectCause::RuleBroken;
    else if (code == static_cast<uint32_t>(wire::DisconnectCode::ServerShutdown)) cause = DisconnectCause::ServerShutdown;
    const std::string reason = _refusal;
    ClearRoom();
    _link.reset();
    _state = RoomsState::Disconnected;
    _welcomed = false;
    _chatTicket.clear();
    Notify([&](RoomsListener& l) { l.OnDisconnected(cause, reason); });
}

void RoomsClient::ClearRoom() {
    _roomName.clear();
    _players.clear();
    _objects.clear();
    _viewIds.clear();
    _localActor = 0;
    _masterActor = 0;
}

bool RoomsClient::IsConnected() const {
    return _welcomed && (_state == RoomsState::ConnectedToMaster || _state == RoomsState::Joining ||
                         _state == RoomsState::Joined || _state == RoomsState::Leaving);
}

RoomPlayer RoomsClient::Player(int32_t actor) const {
    const auto it = _players.find(actor);
    if (it == _players.end()) return RoomPlayer{actor, {}, {}, -1, actor == _localActor && actor != 0, false};
    RoomPlayer p = it->second;
    p.isMasterClient = actor == _masterActor;
    return p;
}

std::optional<RoomInfo> RoomsClient::CurrentRoom() const {
    if (!InRoom()) return std::nullopt;
    return RoomInfo{_roomName, static_cast<int>(_players.size()), _masterActor, _roomOptions};
}

RoomPlayer RoomsClient::LocalPlayer() const {
    if (InRoom()) return Player(_localActor);
    return RoomPlayer{0, _settings.userId, _settings.nickname, -1, true, false};
}

std::vector<RoomPlayer> RoomsClient::PlayerList() const {
    std::vector<RoomPlayer> list;
    for (const auto& [actor, p] : _players) list.push_back(Player(actor));
    return list;
}

std::optional<RoomPlayer> RoomsClient::MasterClient() const {
    if (!InRoom() || _masterActor == 0) return std::nullopt;
    return Player(_masterActor);
}

bool RoomsClient::IsMasterClient() const { return InRoom() && _masterActor == _localActor; }

int32_t RoomsClient::PlayerNumber(int32_t actorNumber) const {
    const auto it = _players.find(actorNumber);
    return it == _players.end() ? -1 : it->second.playerNumber;
}

bool RoomsClient::Exists(uint32_t viewId) const { return _objects.count(viewId) != 0; }

int32_t RoomsClient::RunnerActor(uint32_t viewId) const {
    const auto it = _objects.find(viewId);
    if (it == _objects.end() || !InRoom()) return 0;
    const int32_t owner = it->second.ownerActor;
    return owner != 0 && _players.count(owner) != 0 ? owner : _masterActor;
}

bool RoomsClient::IsMine(uint32_t viewId) const {
    const int32_t runner = RunnerActor(viewId);
    return runner != 0 && runner == _localActor;
}

std::optional<RoomPlayer> RoomsClient::Owner(uint32_t viewId) const {
    const auto it = _objects.find(viewId);
    if (it == _objects.end() || !InRoom()) return std::nullopt;
    const int32_t owner = it->second.ownerActor == 0 ? _masterActor : it->second.ownerActor;
    if (_players.count(owner) == 0) return std::nullopt;
    return Player(owner);
}

std::optional<RoomPlayer> RoomsClient::Runner(uint32_t viewId) const {
    const int32_t runner = RunnerActor(viewId);
    if (runner == 0 || _players.count(runner) == 0) return std::nullopt;
    return Player(runner);
}

std::optional<InstantiateInfo> RoomsClient::Object(uint32_t viewId) const {
    const auto it = _objects.find(viewId);
    if (it == _objects.end()) return std::nullopt;
    InstantiateInfo info = it->second;
    info.isMine = IsMine(viewId);
    return info;
}

void RoomsClient::SpawnPlayerObjectOnJoin(const std::string& templatePath, WireVec3 position, WireQuat rotation) {
    _spawnTemplate = templatePath;
    _spawnPosition = position;
    _spawnRotation = rotation;
}

uint32_t RoomsClient::Instantiate(const std::string& templatePath, WireVec3 position, WireQuat rotation, const RpcArgs& data) {
    return Spawn(_localActor, templatePath, position, rotation, data);
}

uint32_t RoomsClient::InstantiateRoomObject(const std::string& templatePath, WireVec3 position, WireQuat rotation,
                                            const RpcArgs& data) {
    return Spawn(0, templatePath, position, rotation, data);
}

uint32_t RoomsClient::Spawn(int32_t owner, const std::string& templatePath, WireVec3 position, WireQuat rotation,
                            const RpcArgs& data) {
    if (!InRoom()) {
        log::Error("!!! Instantiate ERROR !!! not in a room: {}", templatePath);
        return 0;
    }
    if (_viewIds.empty()) {
        log::Error("!!! Instantiate ERROR !!! no view id left: {}", templatePath);
        return 0;
    }
    wire::Instantiate m;
    m.viewId = _viewIds.front().first;
    m.owner = owner;
    m.templatePath = templatePath;
    m.position = {position.x, position.y, position.z};
    m.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
    m.data = data;
    if (!_link->QueueReliable(wire::Encode(m))) {
        log::Error("!!! Instantiate ERROR !!! instantiation data too large: {}", templatePath);
        return 0;
    }
    if (++_viewIds.front().first == _viewIds.front().second) _viewIds.pop_front();
    InstantiateInfo info{m.viewId, owner, templatePath, position, rotation, data, owner == 0, true};
    _objects.emplace(m.viewId, info);
    Notify([&](RoomsListener& l) { l.OnInstantiate(info); });
    return m.viewId;
}

void RoomsClient::Destroy(uint32_t viewId) {
    if (!InRoom()) return;
    _link->QueueReliable(wire::Encode(wire::Destroy{viewId}));
    if (_objects.erase(viewId) != 0) Notify([&](RoomsListener& l) { l.OnDestroy(viewId); });
}

void RoomsClient::Rpc(uint32_t viewId, const std::string& method, RpcTarget target, const RpcArgs& args) {
    if (!InRoom()) {
        log::Error("!!! RPC ERROR !!! {} while not in a room", method);
        return;
    }
    const bool runHere = target == RpcTarget::All || (target == RpcTarget::MasterClient && IsMasterClient());
    const bool send = !(target == RpcTarget::MasterClient && IsMasterClient());
    if (send) {
        wire::Rpc m{viewId, target, _localActor, method, args};
        if (!_link->QueueReliable(wire::Encode(m))) {
            log::Error("!!! RPC ERROR !!! {} too large to send", method);
            return;
        }
    }
    if (runHere) {
        const RpcInfo info{Player(_localActor), viewId};
        Notify([&](RoomsListener& l) { l.OnRpc(viewId, method, args, info); });
    }
}

void RoomsClient::SendState(uint32_t viewId, const RpcArgs& values) {
    if (!InRoom()) return;
    _link->QueueState(viewId, wire::Encode(wire::State{viewId, values}));
}

}  // namespace sa
