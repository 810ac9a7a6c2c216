/*
 * Runs a game client's session with a rooms service: connecting, joining, replicating objects and
 * calls, and winning the seat back after a lost link. Service() is the pump. It polls the
 * transport, hands packets on, and turns timeouts and closed links into state changes that reach
 * the game through Notify(). Outgoing calls change local state at once and queue messages on the
 * Link, which sends them at Flush(), so both must be called regularly. While _away.active is set
 * the state stays Joined and game actions are recorded in _away; FinishRejoin() replays them. A
 * Link serves one connection, and each new attempt gets a new one.
 */
#include "net/rooms/RoomsClient.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "core/Log.h"
#include "net/wire/RoomsMessages.h"

namespace sa {
namespace {

// A service that has not answered the connect by then is taken as absent; ENet alone would wait
// through its retransmissions for 15 seconds.
constexpr int64_t kConnectTimeoutMs = 5000;
// How long after Disconnect() Service() waits for the transport to report the end before it resets
// the link itself.
constexpr int64_t kDisconnectGraceMs = 1000;
// Reconnect attempts back off from a quarter second up to this.
constexpr int64_t kMaxReconnectBackoffMs = 4000;
// The service notices a silent link this late at most, and only then starts keeping the seat for the
// room's player time to live: the client tries for as long as the seat can be there.
constexpr int64_t kServiceNoticesDropMs = wire::kPeerTimeoutMaxMs;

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
    // Reached only for a value outside the listed cases. With no default in the switch, a compiler
    // can warn when a new cause is left out.
    return "None";
}

// The connection and the frame's outgoing traffic: reliable messages in call order, and the newest
// state of each object, both batched into packets under the wire's bound.
class RoomsClient::Link {
public:
    explicit Link(std::unique_ptr<RoomsTransport> t) : transport(std::move(t)) {}

    std::unique_ptr<RoomsTransport> transport;
    bool opened = true;  // false for a reconnect's link until its attempt starts
    // Set by Service() on the transport's Connected event. Until then Flush() sends nothing and
    // keeps what is queued.
    bool connected = false;
    bool disconnectRequested = false;
    // Has a meaning only once Disconnect() has set it together with disconnectRequested; the grace
    // period counts from here.
    int64_t disconnectAtMs = 0;
    int64_t openedAtMs = 0;

    // False when the message is over the packet bound and so is not sent.
    bool QueueReliable(std::vector<char> encoded) {
        // A message is not split over packets, so one that alone exceeds the bound cannot go at
        // all. The caller has to act on the false.
        if (encoded.size() > wire::limits::kMaxPacketBytes) return false;
        // The service refuses (and drops the sender of) a packet over either bound, bytes or messages.
        if (!_reliable.Empty() && (_reliable.Size() + encoded.size() > wire::limits::kMaxPacketBytes ||
                                   _reliable.Count() >= wire::limits::kMaxMessagesPerPacket))
            Close();
        // The earlier messages were closed into _packets if this one did not fit, so call order
        // holds both within a packet and from one packet to the next.
        _reliable.AppendEncoded(encoded);
        return true;
    }

    void QueueState(uint32_t viewId, std::vector<char> encoded) {
        if (encoded.size() > wire::limits::kMaxPacketBytes) return;
        // One entry for each object: a newer state overwrites the waiting one in its place, so
        // several updates between two flushes cost one message.
        const auto it = std::find_if(_states.begin(), _states.end(), [&](const auto& s) { return s.first == viewId; });
        if (it != _states.end()) it->second = std::move(encoded);
        else _states.emplace_back(viewId, std::move(encoded));
    }

    // Reliable packets go first, then the states, each on its own channel. States are batched here
    // rather than when queued, because until now a newer one could still replace them.
    void Flush() {
        if (!connected) return;
        Close();
        for (auto& bytes : _packets) transport->Send(wire::kReliableChannel, bytes);
        _packets.clear();
        wire::PacketWriter batch;
        for (const auto& [id, bytes] : _states) {
            // Cuts a batch before it would pass 1200 bytes. Counting message bytes alone, states
            // of 700, 400 and 300 give 1100 for the first two; adding the third would make 1400,
            // so the two are sent and the third starts the next packet. The Empty() test lets a
            // single state above 1200 go out alone instead of sending an empty packet.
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
    // Ends the open packet, so that the next reliable message starts a new one. With nothing open
    // it adds no empty packet.
    void Close() {
        if (!_reliable.Empty()) _packets.push_back(_reliable.Take());
    }
    wire::PacketWriter _reliable;
    // Closed packets, all older than what is in _reliable; sending them in this order keeps the
    // call order.
    std::vector<std::vector<char>> _packets;
    std::vector<std::pair<uint32_t, std::vector<char>>> _states;
};

RoomsClient::RoomsClient() : RoomsClient(CreateEnetTransport) {}

// The factory is kept, not just one transport, because a followed join and each reconnect attempt
// need a fresh one.
RoomsClient::RoomsClient(RoomsTransportFactory transports) : _transports(std::move(transports)) {}

RoomsClient::~RoomsClient() {
    if (!_link) return;
    _link->Flush();
    // A player who chose to go: give the queued leave a moment (bounded) to be acknowledged before the
    // link is cut, or the service would keep the seat for a rejoin and the snake with it.
    if (_link->disconnectRequested && _link->connected) {
        // This blocks the destroying thread for up to 300 ms. Packets that arrive meanwhile are
        // discarded and listeners hear nothing.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        TransportEvent event;
        while (std::chrono::steady_clock::now() < until) {
            bool ended = false;
            while (_link->transport->Poll(event)) ended = ended || event.kind == TransportEvent::Kind::Disconnected;
            // The link has already ended in good order, so the hard cut below is not needed.
            if (ended) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    _link->transport->DisconnectNow(wire::DisconnectCode::ClientRequest);
}

// A clock given through SetClock() wins. Otherwise time comes from the current link's transport,
// so a link must exist before a time is taken; without one this is 0.
int64_t RoomsClient::NowMs() const {
    if (_clock) return _clock();
    return _link ? _link->transport->NowMs() : 0;
}

void RoomsClient::AddListener(RoomsListener* listener) {
    // Null and repeated listeners are ignored, so one listener gets one call for each event.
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

// Callbacks may add or remove listeners or cause a nested Notify(). The loop goes by index and
// rereads the size, since an added listener may move the vector's storage. Removal only nulls the
// slot: if the second of three removes itself, the third keeps index 2 and is still called. The
// nulls are erased when the outermost call ends, as outer loops still hold indices.
void RoomsClient::Notify(const std::function<void(RoomsListener&)>& f) {
    ++_notifying;
    for (std::size_t i = 0; i < _listeners.size(); ++i) {
        if (_listeners[i] != nullptr) f(*_listeners[i]);
    }
    if (--_notifying == 0) std::erase(_listeners, nullptr);
}

// True means only that the attempt has begun. The outcome comes later through Service(), and a
// failure then is told by OnDisconnected.
bool RoomsClient::Connect(const RoomsSettings& settings) {
    if (_state != RoomsState::Disconnected) {
        log::Error("!!! Connect ERROR !!! already connected or connecting");
        return false;
    }
    _settings = settings;
    // Kept apart because FollowJoin() overwrites _settings.address with the shard's address.
    _firstAddress = settings.address;
    _onOtherNode = false;
    _seatToken.clear();
    _link = std::make_unique<Link>(_transports());
    if (!_link->transport->Open(settings.address)) {
        log::Error("!!! Connect ERROR !!! cannot reach rooms service at {}", settings.address);
        _link.reset();
        return false;
    }
    // Must come after the link is made, since NowMs() may read that link's transport clock.
    _link->openedAtMs = NowMs();
    _state = RoomsState::Connecting;
    _welcomed = false;
    _everConnected = false;
    _refusal.clear();
    return true;
}

void RoomsClient::Disconnect() {
    if (!_link || _state == RoomsState::Disconnected || _state == RoomsState::Disconnecting) return;
    // A player who chooses to go gives the seat up rather than having it kept for a rejoin.
    if (_link->connected && !_away.active && (_state == RoomsState::Joined || _state == RoomsState::Joining))
        _link->QueueReliable(wire::Encode(wire::LeaveRoom{}));
    // The leave has to be handed to the transport before the disconnect below is asked for.
    _link->Flush();
    _link->disconnectRequested = true;
    _link->disconnectAtMs = NowMs();
    // With a live link the end is asynchronous: Service() finishes on the transport's event or
    // after the grace period. With no connection yet, or while reconnecting, there is nobody to
    // wait for, so the link is reset and HandleDisconnect() runs at once.
    if (_link->connected && !_away.active) {
        // Once what was queued is acknowledged; a program that quits before then ends the link at
        // once from the destructor.
        _link->transport->Disconnect(wire::DisconnectCode::ClientRequest);
    } else {
        _link->transport->Reset();
    }
    _state = RoomsState::Disconnecting;
    if (!_link->connected || _away.active) HandleDisconnect(static_cast<uint32_t>(wire::DisconnectCode::ClientRequest));
}

void RoomsClient::Join(uint8_t mode, const RoomOptions& options) {
    if (_state != RoomsState::ConnectedToMaster) {
        log::Error("!!! JoinRoom ERROR !!! not connected to the rooms service, or already in a room");
        return;
    }
    _state = RoomsState::Joining;
    _joinMode = mode;
    _joinOptions = options;
    // Only a fresh join starts the hand-over count again. A repeat made by AskAgainWhereSent()
    // still has _following set and keeps the count, which is what makes the limit in FollowJoin()
    // hold.
    if (!_following) _follows = 0;
    _link->QueueReliable(wire::Encode(wire::JoinRoom{static_cast<wire::JoinMode>(mode), options}));
}

void RoomsClient::FollowJoin(const std::string& host, const int port, const std::string& seatToken) {
    constexpr int kMaxFollows = 3;  // a node that keeps sending the join on is not followed for ever
    // Three hand-overs are followed; the fourth raises _follows to 4 and ends the connection.
    if (_state != RoomsState::Joining || ++_follows > kMaxFollows) {
        log::Warning("[MP] Rooms service sent the join on too often; giving up");
        Disconnect();
        return;
    }
    const auto hostPort = wire::ParseHostPort(_settings.address);
    if (!hostPort) return;
    // An empty host keeps the host of the current address and changes only the port.
    const std::string address = fmt::format("{}:{}", host.empty() ? hostPort->first : host, port);
    if (!host.empty()) _onOtherNode = true;
    _seatToken = seatToken;
    _link->Flush();
    _link->transport->DisconnectNow(wire::DisconnectCode::ClientRequest);
    _link = std::make_unique<Link>(_transports());
    if (!_link->transport->Open(address)) {
        log::Error("!!! JoinRoom ERROR !!! cannot reach the rooms shard at {}", address);
        // The state is Joining, not Joined, so this does not start a reconnect: it ends in
        // Disconnected and tells the listeners.
        HandleDisconnect(0);
        return;
    }
    _link->openedAtMs = NowMs();
    // The room lives there: a lost link comes back to that shard, where its seat is kept.
    _settings.address = address;
    // _state is left at Joining, so the game sees one join however many shards it passes through.
    _following = true;
    _welcomed = false;
}

void RoomsClient::AskAgainWhereSent() {
    // The claim is queued before the join and so arrives first. The exchange empties the token, so
    // it is presented once.
    if (!_seatToken.empty()) _link->QueueReliable(wire::Encode(wire::ClaimSeat{std::exchange(_seatToken, {})}));
    Join(_joinMode, _joinOptions);
    // Cleared after Join(), which reads it to decide whether to reset _follows. Join() also
    // accepts the request only in ConnectedToMaster, so the state must be that when this runs.
    _following = false;
}

void RoomsClient::JoinRandomRoom() { Join(static_cast<uint8_t>(wire::JoinMode::Random), {}); }
void RoomsClient::CreateRoom(const RoomOptions& options) { Join(static_cast<uint8_t>(wire::JoinMode::Create), options); }
void RoomsClient::JoinRandomOrCreateRoom(const RoomOptions& options) {
    Join(static_cast<uint8_t>(wire::JoinMode::RandomOrCreate), options);
}

void RoomsClient::LeaveRoom() {
    if (_state != RoomsState::Joined && _state != RoomsState::Joining) return;
    // Leaving while the link is away ends the whole connection: the listeners get OnDisconnected
    // with ClientRequest, and the client must connect again.
    if (_away.active) {
        // The seat is given up; there is no link to say so on, and the room lets it go in time.
        _link->disconnectRequested = true;
        _link->transport->Reset();
        HandleDisconnect(static_cast<uint32_t>(wire::DisconnectCode::ClientRequest));
        return;
    }
    _link->QueueReliable(wire::Encode(wire::LeaveRoom{}));
    ClearRoom();
    _state = RoomsState::Leaving;
}

void RoomsClient::SetNickName(const std::string& nickname) {
    // Stored even when it cannot be sent: the hello of the next connection carries the name from
    // _settings, also after a reconnect.
    _settings.nickname = nickname;
    if (const auto it = _players.find(_localActor); it != _players.end()) it->second.nickName = nickname;
    if (IsConnected()) _link->QueueReliable(wire::Encode(wire::Nickname{0, nickname}));
}

// The lower bound keeps StreamTickDue() from dividing by zero; the upper one keeps its period at
// 10 ms or more.
void RoomsClient::SetSendRate(int ticksPerSecond) { _sendRate = std::clamp(ticksPerSecond, 1, 100); }
void RoomsClient::SetClock(std::function<int64_t()> nowMs) { _clock = std::move(nowMs); }

int RoomsClient::SocketHandle() const { return _link ? _link->transport->SocketHandle() : -1; }

// A true answer uses up the tick, so ask once per frame and share the result among all objects
// that stream.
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
    if (_away.active && _link && !_link->opened && NowMs() >= _away.nextAttemptMs) StartAttempt();
    TransportEvent ev;
    // _link is tested on each pass because handling an event can destroy it or put a new one in
    // its place.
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
                // The hello goes out now rather than at the frame's Flush(), which saves up to a
                // frame in connecting.
                _link->Flush();
                break;
            }
            case TransportEvent::Kind::Received: HandlePacket(ev.bytes.data(), ev.bytes.size()); break;
            case TransportEvent::Kind::Disconnected: HandleDisconnect(ev.code); break;
        }
    }
    // Covers an end that the transport does not report within the grace period. It is tested
    // before the connect timeout so that a wanted end is not taken for a failed connect.
    if (_link && _link->disconnectRequested && NowMs() - _link->disconnectAtMs > kDisconnectGraceMs) {
        _link->transport->Reset();
        HandleDisconnect(static_cast<uint32_t>(wire::DisconnectCode::ClientRequest));
    } else if (_link && _link->opened && !_link->connected && NowMs() - _link->openedAtMs > kConnectTimeoutMs) {
        _link->transport->Reset();
        HandleDisconnect(0);  // never connected: ConnectFailed
    }
}

void RoomsClient::Flush() {
    if (_link) _link->Flush();
}

// The order of the tests decides the cause: the client's own request beats all else, then a
// connection that was not once made, then the service's code. A code that matches none of these
// counts as Timeout.
void RoomsClient::HandleDisconnect(uint32_t code) {
    DisconnectCause cause = DisconnectCause::Timeout;
    if (_link && _link->disconnectRequested) cause = DisconnectCause::ClientRequest;
    else if (!_everConnected) cause = DisconnectCause::ConnectFailed;
    else if (code == static_cast<uint32_t>(wire::DisconnectCode::Refused)) cause = DisconnectCause::Refused;
    else if (code == static_cast<uint32_t>(wire::DisconnectCode::RuleBroken)) cause = DisconnectCause::RuleBroken;
    else if (code == static_cast<uint32_t>(wire::DisconnectCode::ServerShutdown)) cause = DisconnectCause::ServerShutdown;
    // While away, a failed link costs one attempt and not the room. Only the client's own wish to
    // go passes on to the teardown below.
    if (_away.active && cause != DisconnectCause::ClientRequest) return AttemptFailed(_refusal.empty() ? "no answer" : _refusal);
    // A lost link (or a service going down) in a room: keep the match and take the seat back.
    const bool lost = cause == DisconnectCause::Timeout || cause == DisconnectCause::ServerShutdown;
    if (!_away.active && lost && _state == RoomsState::Joined && !_rejoinToken.empty()) return BeginReconnect(cause);
    _away = {};
    _rejoinToken.clear();
    // A copy, because a listener may call Connect() from OnDisconnected, and that clears _refusal
    // while the others are still being told.
    const std::string reason = _refusal;
    _following = false;
    ClearRoom();
    _link.reset();
    _state = RoomsState::Disconnected;
    _welcomed = false;
    _chatTicket.clear();
    // Comes last, when the state is already Disconnected and the old link is gone, so that a
    // listener can connect again from the callback.
    Notify([&](RoomsListener& l) { l.OnDisconnected(cause, reason); });
}

// The state stays Joined and the players and objects are kept, so InRoom() remains true and play
// goes on. IsConnected() turns false because _welcomed does.
void RoomsClient::BeginReconnect(DisconnectCause cause) {
    log::Warning("[MP] Lost the link to the rooms service in room {}: reconnecting", _roomName);
    _away = {};
    _away.active = true;
    _away.cause = cause;
    _away.nextAttemptMs = NowMs();
    // A negative time to live counts as 0, leaving just the time the service may take to notice
    // the loss.
    _away.giveUpAtMs = NowMs() + kServiceNoticesDropMs + std::max(0, _roomOptions.playerTtlMs);
    _welcomed = false;
    _chatTicket.clear();
    _link = std::make_unique<Link>(_transports());
    // A placeholder: it keeps _link non-null for the clock and for the calls that use it, while
    // opened = false tells Service() that an attempt is still to be started.
    _link->opened = false;
    Notify([](RoomsListener& l) { l.OnReconnecting(); });
}

void RoomsClient::StartAttempt() {
    ++_away.attempts;
    _away.rejoining = false;
    _refusal.clear();
    // A new Link has opened set, so Service() applies the connect timeout to this attempt.
    _link = std::make_unique<Link>(_transports());
    if (!_link->transport->Open(_settings.address)) {
        _link->opened = false;
        return AttemptFailed("cannot reach the rooms service");
    }
    _link->openedAtMs = NowMs();
}

// Uses the room name and token kept from before the loss; the name is there because ClearRoom()
// does not run while away.
void RoomsClient::AskToRejoin() {
    _away.rejoining = true;
    _link->QueueReliable(wire::Encode(wire::RejoinRoom{_roomName, _rejoinToken}));
    _link->Flush();
}

void RoomsClient::AttemptFailed(const std::string& why) {
    if (NowMs() >= _away.giveUpAtMs) return GiveUpRejoin(why);
    // A room on another node that stops answering went with its node (a node of a cluster that
    // died): the player starts again where the game first connected, and lands in a room that lives.
    constexpr int kUnansweredOnOtherNode = 2;
    // Counts links that did not come up, over the whole outage and not in a row: a connected
    // attempt in between does not reset it.
    if (_link && !_link->connected) ++_away.unanswered;
    if (_onOtherNode && _away.unanswered >= kUnansweredOnOtherNode) {
        _settings.address = _firstAddress;
        _onOtherNode = false;
        return GiveUpRejoin("the room's node does not answer");
    }
    // StartAttempt() has already counted this attempt, so the waits are 500, 1000, 2000 and 4000
    // ms. From the fifth on the shift gives 8000, which is cut to 4000; capping the shift at 5
    // keeps it from growing without end.
    const int64_t backoff = std::min<int64_t>(kMaxReconnectBackoffMs, int64_t{250} << std::min(_away.attempts, 5));
    log::Info("[MP] Reconnect attempt {} failed ({}); next in {} ms", _away.attempts, why, backoff);
    _away.nextAttemptMs = NowMs() + backoff;
    _welcomed = false;
    _link = std::make_unique<Link>(_transports());
    _link->opened = false;
}

void RoomsClient::GiveUpRejoin(const std::string& why) {
    // Copied before _away is reset. Listeners are told why the link was first lost; the reason
    // text says why the rejoin failed.
    const DisconnectCause cause = _away.cause;
    const std::string reason = "could not rejoin the room: " + why;
    log::Warning("[MP] {}", reason);
    if (_link && _link->connected) _link->transport->DisconnectNow(wire::DisconnectCode::ClientRequest);
    _away = {};
    _rejoinToken.clear();
    ClearRoom();
    _link.reset();
    _state = RoomsState::Disconnected;
    _welcomed = false;
    _chatTicket.clear();
    Notify([&](RoomsListener& l) { l.OnDisconnected(cause, reason); });
}

void RoomsClient::FinishRejoin() {
    // What the game did while away, told to the room now; what the room lost meanwhile, lost here too.
    std::vector<uint32_t> gone;
    // Three cases: an object the room confirmed needs nothing, one spawned here while away is
    // announced now, and one that is neither is gone from the room. The gone ones are only
    // collected, since erasing would disturb this loop.
    for (const auto& [id, info] : _objects) {
        if (_away.confirmed.count(id) != 0) continue;
        if (_away.spawned.count(id) == 0) {
            gone.push_back(id);
            continue;
        }
        wire::Instantiate m;
        m.viewId = id;
        m.owner = info.ownerActor;
        m.templatePath = info.templatePath;
        m.position = {info.position.x, info.position.y, info.position.z};
        m.rotation = {info.rotation.x, info.rotation.y, info.rotation.z, info.rotation.w};
        m.data = info.data;
        _link->QueueReliable(wire::Encode(m));
    }
    for (const uint32_t id : _away.destroyed) {
        // Sent only if the room still lists the object. One both spawned and destroyed while away
        // is not in this set, because Destroy() merely took it out of spawned.
        if (_away.confirmed.count(id) != 0 && _objects.count(id) == 0) _link->QueueReliable(wire::Encode(wire::Destroy{id}));
    }
    // Calls made while away, on objects the room still has, after the spawns they may refer to.
    for (auto& [id, call] : _away.calls) {
        // The gone objects are still in _objects at this point, hence the second test.
        if (_objects.count(id) != 0 && std::find(gone.begin(), gone.end(), id) == gone.end())
            _link->QueueReliable(std::move(call));
    }
    // Reset before the listeners are called, so that what they do in OnDestroy or OnRejoined goes
    // out on the live link and is not recorded.
    _away = {};
    for (const uint32_t id : gone) {
        // Erased first, so Exists() is already false in the callback. The count test skips an
        // object that an earlier callback has destroyed itself.
        if (_objects.erase(id) != 0) Notify([&](RoomsListener& l) { l.OnDestroy(id); });
    }
    log::Info("[MP] Rejoined room {} as actor {}", _roomName, _localActor);
    Notify([](RoomsListener& l) { l.OnRejoined(); });
}

// Drops the objects without an OnDestroy for each; listeners must treat the end of the room as the
// end of them all.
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
    // Worked out on reading, so a change of master needs no update of the stored players.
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

// InRoom() is needed: outside a room both actors are 0 and would compare equal.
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
    // Room objects (owner 0) and objects whose owner has left fall to the master client. If actor
    // 3 owned it and left while actor 1 is master, the answer is 1, with nothing to change in the
    // object itself.
    return owner != 0 && _players.count(owner) != 0 ? owner : _masterActor;
}

bool RoomsClient::IsMine(uint32_t viewId) const {
    const int32_t runner = RunnerActor(viewId);
    return runner != 0 && runner == _localActor;
}

std::optional<RoomPlayer> RoomsClient::Owner(uint32_t viewId) const {
    const auto it = _objects.find(viewId);
    if (it == _objects.end() || !InRoom()) return std::nullopt;
    // Unlike RunnerActor(), an owner who has left gives no result here rather than the master;
    // only owner 0 is answered with the master.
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
    // Computed afresh, as the runner can change after the object was stored.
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

// Ids come from ranges granted beforehand, so an object exists here at once without a round trip.
// 0 means that nothing was spawned.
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
    if (_away.active) {
        // Checked now because FinishRejoin() sends it later, when the caller can no longer be told
        // that it was too large.
        if (wire::Encode(m).size() > wire::limits::kMaxPacketBytes) return 0;
        _away.spawned.insert(m.viewId);  // told to the room once the seat is back
    } else if (!_link->QueueReliable(wire::Encode(m))) {
        log::Error("!!! Instantiate ERROR !!! instantiation data too large: {}", templatePath);
        return 0;
    }
    // The id is used up only after the message was accepted. A range [100, 102) gives 100, then
    // 101, and is removed when first reaches 102, so no empty range stays at the front.
    if (++_viewIds.front().first == _viewIds.front().second) _viewIds.pop_front();
    InstantiateInfo info{m.viewId, owner, templatePath, position, rotation, data, owner == 0, true};
    _objects.emplace(m.viewId, info);
    Notify([&](RoomsListener& l) { l.OnInstantiate(info); });
    return m.viewId;
}

uint32_t RoomsClient::FreeViewIds() const {
    uint32_t n = 0;
    // The end is exclusive: [10, 15) and [40, 42) make 5 + 2 = 7.
    for (const auto& [first, end] : _viewIds) n += end - first;
    return n;
}

void RoomsClient::ReserveViewIds(uint32_t count) {
    if (!InRoom() || _away.active || FreeViewIds() >= count) return;
    // Sends the full count, not the shortfall: with 3 free and 10 wanted, it asks for 10.
    _link->QueueReliable(wire::Encode(wire::ReserveViewIds{count}));
}

void RoomsClient::Destroy(uint32_t viewId) {
    if (!InRoom()) return;
    if (!_away.active) _link->QueueReliable(wire::Encode(wire::Destroy{viewId}));
    else if (_away.spawned.erase(viewId) == 0) _away.destroyed.insert(viewId);
    if (_objects.erase(viewId) != 0) Notify([&](RoomsListener& l) { l.OnDestroy(viewId); });
}

void RoomsClient::Rpc(uint32_t viewId, const std::string& method, RpcTarget target, const RpcArgs& args) {
    if (!InRoom()) {
        log::Error("!!! RPC ERROR !!! {} while not in a room", method);
        return;
    }
    const bool runHere = target == RpcTarget::All || (target == RpcTarget::MasterClient && IsMasterClient());
    // A call for the master, made by the master, runs here and is not sent. Sending comes before
    // running, so a call too large for a packet does not run here either.
    const bool send = !(target == RpcTarget::MasterClient && IsMasterClient());
    if (send) {
        wire::Rpc m{viewId, target, _localActor, method, args};
        std::vector<char> encoded = wire::Encode(m);
        if (_away.active) {
            // Kept for the rejoin: what the others would otherwise never hear of (a meal, a death).
            if (encoded.size() > wire::limits::kMaxPacketBytes) {
                log::Error("!!! RPC ERROR !!! {} too large to send", method);
                return;
            }
            // A call over the bounds is not kept but still runs here if its target says so. A
            // smaller one after it can still fit: with 262000 of 262144 bytes used, 200 more are
            // refused and 100 accepted.
            if (_away.calls.size() < kMaxAwayCalls && _away.callBytes + encoded.size() <= kMaxAwayCallBytes) {
                _away.callBytes += encoded.size();
                _away.calls.emplace_back(viewId, std::move(encoded));
            }
        } else if (!_link->QueueReliable(std::move(encoded))) {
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
    // Nothing is kept while away, since a state is out of date as soon as the next one is made.
    if (!InRoom() || _away.active) return;
    _link->QueueState(viewId, wire::Encode(wire::State{viewId, values}));
}

}  // namespace sa
