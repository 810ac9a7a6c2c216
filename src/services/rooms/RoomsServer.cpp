#include "services/rooms/RoomsServer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <limits>
#include <random>
#include <unordered_map>

#include <fmt/format.h>

#include "core/Log.h"
#include "net/wire/Enet.h"
#include "net/wire/RoomsMessages.h"
#include "services/budget/SendMeter.h"
#include "services/budget/TokenBucket.h"
#include "services/rooms/RoomDirectory.h"

namespace sa::rooms {
namespace {

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr int64_t kHousekeepingMs = 100;
constexpr int64_t kAddressSweepMs = 1000;
constexpr int64_t kTurnAwayMs = 1000;

using budget::TokenBucket;

// True for a datagram of a connection not yet made (ENet sends those with no peer id).
bool IsConnectDatagram(const ENetHost& host) {
    if (host.receivedDataLength < sizeof(enet_uint16)) return false;
    enet_uint16 peerId = 0;
    std::memcpy(&peerId, host.receivedData, sizeof peerId);
    peerId = ENET_NET_TO_HOST_16(peerId);
    return (peerId & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK)) == ENET_PROTOCOL_MAXIMUM_PEER_ID;
}

// Peer-supplied text in a log line: control characters escaped, length capped.
std::string LogSafe(const std::string& text) {
    std::string out;
    for (const char c : text.substr(0, 64)) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        else out += c;
    }
    return out;
}

// What all connections from one IP address share; kept after the last of them goes until every
// bucket has refilled, so reconnecting starts nothing afresh.
struct AddressBudget {
    int connections = 0;
    std::size_t cachedBytes = 0;  // of objects its peers created that rooms still hold
    TokenBucket connects, bytesIn, joins, rooms, replay;
};

// One connected peer.
struct Session {
    SessionId id = 0;
    ENetPeer* peer = nullptr;
    std::string address;
    uint32_t host = 0;  // the IP of address, the key of its AddressBudget
    int64_t connectedAtMs = 0;
    bool welcomed = false;
    bool dropping = false;
    std::string userId;
    std::string nickname;
    std::string gameVersion;
    Room* room = nullptr;
    int32_t actor = 0;
    int roomsCreated = 0;
    TokenBucket rpcs, states, operations, bytesIn, joins, replay;
    budget::SendMeter queued;
    int refusalsInARow = 0;
    TokenBucket refusals;  // what over-rate refusals the peer has left before it is dropped
    int64_t lastErrorMs = 0;
};

}  // namespace

class RoomsServer::Impl final : public CacheLedger {
public:
    bool Start(const RoomsServerOptions& options);
    void Stop();
    bool Running() const { return _thread.joinable(); }
    uint16_t Port() const { return _port; }
    RoomsServerMetrics Metrics() const;
    const ChatTickets& Tickets() const { return _tickets; }

    // Connect datagrams from an address over its connection budget are dropped before ENet spends a
    // peer slot or a walk over its peers on them; traffic of connections already made goes through.
    static int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent* event);
    // The server whose loop runs on this thread, for the intercept callback (ENet gives it no user data).
    static thread_local Impl* serving;
    bool TurnsAway(uint32_t host, int64_t now) const;

    // Lines about single connections are budgeted too, so churn cannot fill the disk or stall the loop
    // on writes; what was left out is counted in the next line that is written.
    bool MayLog(int64_t now);

    bool MayCache(uint32_t host, std::size_t bytes) const override;
    void Cached(uint32_t host, std::size_t bytes) override;
    void Released(uint32_t host, std::size_t bytes) override;

private:
    void Loop();
    void OnConnect(ENetPeer* peer, int64_t now);
    void OnReceive(Session& s, const ENetPacket& packet, int64_t now);
    void OnDisconnect(Session& s, int64_t now);
    bool Handle(Session& s, uint8_t type, wire::PacketReader& reader, int64_t now);
    void OnHello(Session& s, const wire::Hello& hello, int64_t now);
    void OnJoin(Session& s, const wire::JoinRoom& join, int64_t now);
    void LeaveRoom(Session& s, int64_t now, bool dropped);
    void Refuse(Session& s, const std::string& reason, wire::DisconnectCode code);
    // The peer cannot take what it is sent: cut off at once, its queue freed, its room unaffected.
    void DropSlow(Session& s, int64_t now);
    // The join's budgets (per peer and address) in joins, rooms and replayed bytes; empty when they allow it.
    std::string JoinBudget(Session& s, const Room* room, int64_t now);
    AddressBudget& Address(uint32_t host, int64_t now);
    void SweepAddresses(int64_t now);
    // A rule break: an error to the peer (at most one a second) and a count; false when over-rate
    // refusals have gone on so long that the peer was dropped.
    void Error(Session& s, const std::string& reason, int64_t now);
    bool Rate(Session& s, TokenBucket& bucket, int64_t now, double cost = 1.0);
    void Housekeeping(int64_t now);
    void SendQueued();
    // Hands packets to ENet, each counted against its peer's queue; a peer over its queue is dropped.
    void SendPackets(const std::vector<Outbox::Packet>& packets, bool toDropping);
    std::string NewRoomName();
    void UpdateGauges();

    RoomsServerOptions _options;
    std::unique_ptr<wire::EnetLibrary> _library;
    wire::EnetHostPtr _host;
    uint16_t _port = 0;
    std::thread _thread;
    std::atomic<bool> _stop{false};

    std::unordered_map<SessionId, Session> _sessions;
    std::unordered_map<std::string, SessionId> _users;  // welcomed sessions by user id
    std::unordered_map<uint32_t, AddressBudget> _addresses;
    std::unordered_map<uint32_t, int64_t> _turnedAwayUntil;
    TokenBucket _logLines{50, 200, 0};
    uint64_t _linesLeftOut = 0;  // addresses whose connects are dropped unseen
    std::deque<std::pair<int64_t, SessionId>> _helloDeadlines;  // in connect order
    int64_t _nextAddressSweepMs = 0;
    SessionId _nextSession = 1;
    InMemoryRoomDirectory _directory;
    Outbox _out;
    ChatTickets _tickets;
    uint64_t _roomCounter = 0;
    std::mt19937 _rng{std::random_device{}()};
    int64_t _nextHousekeepingMs = 0;
    uint64_t _housekeepingPasses = 0;

    std::atomic<uint64_t> _connected{0}, _rooms{0}, _playersInRooms{0}, _messagesIn{0}, _messagesOut{0},
        _bytesIn{0}, _bytesOut{0}, _refusedConnects{0}, _dropped{0}, _refusedMessages{0}, _droppedSlow{0},
        _refusedJoins{0};
};

bool RoomsServer::Impl::Start(const RoomsServerOptions& options) {
    if (Running()) return false;
    _options = options;
    _library = std::make_unique<wire::EnetLibrary>();
    if (!_library->Ok()) {
        log::Error("!!! RoomsServer ERROR !!! ENet did not initialise");
        return false;
    }
    _host = wire::CreateServerHost(options.bindAddress, options.port, options.maxPeers);
    if (!_host) {
        log::Error("!!! RoomsServer ERROR !!! cannot listen on {}:{}", options.bindAddress, options.port);
        return false;
    }
    // ENet itself ignores connects from an address over its share, before any slot or event is spent.
    _host->duplicatePeers = std::max<std::size_t>(1, options.maxConnectionsPerAddress);
    _port = wire::BoundPort(_host.get());
    _stop = false;
    log::Info("### RoomsServer ### listening on {}:{}", options.bindAddress, _port);
    _thread = std::thread([this] { Loop(); });
    return true;
}

void RoomsServer::Impl::Stop() {
    if (!_thread.joinable()) return;
    _stop = true;
    _thread.join();
    _sessions.clear();
    _tickets.Clear();
    _users.clear();
    _addresses.clear();
    _helloDeadlines.clear();
    _host.reset();
    _library.reset();
    log::Info("### RoomsServer ### stopped");
}

RoomsServerMetrics RoomsServer::Impl::Metrics() const {
    RoomsServerMetrics m;
    m.connectedPeers = _connected;
    m.rooms = _rooms;
    m.playersInRooms = _playersInRooms;
    m.messagesIn = _messagesIn;
    m.messagesOut = _messagesOut;
    m.bytesIn = _bytesIn;
    m.bytesOut = _bytesOut;
    m.refusedConnects = _refusedConnects;
    m.droppedPeers = _dropped;
    m.refusedMessages = _refusedMessages;
    m.droppedSlowPeers = _droppedSlow;
    m.refusedJoins = _refusedJoins;
    return m;
}

void RoomsServer::Impl::Loop() {
    serving = this;
    _host->intercept = &Impl::Intercept;
    while (!_stop) {
        ENetEvent ev;
        int got = enet_host_service(_host.get(), &ev, 2);
        while (got > 0) {
            const int64_t now = NowMs();
            if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                OnConnect(ev.peer, now);
            } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                const auto id = reinterpret_cast<uintptr_t>(ev.peer->data);
                const auto it = _sessions.find(id);
                if (it != _sessions.end()) OnReceive(it->second, *ev.packet, now);
                enet_packet_destroy(ev.packet);
            } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                const auto id = reinterpret_cast<uintptr_t>(ev.peer->data);
                const auto it = _sessions.find(id);
                if (it != _sessions.end()) OnDisconnect(it->second, now);
            }
            got = enet_host_check_events(_host.get(), &ev);
        }
        const int64_t now = NowMs();
        if (now >= _nextHousekeepingMs) {
            Housekeeping(now);
            _nextHousekeepingMs = now + kHousekeepingMs;
        }
        // No flush here: the next service call sends everything queued before it waits or receives,
        // and a flush of its own would be one more walk over every peer slot per pass.
        SendQueued();
    }
    for (auto& [id, s] : _sessions) {
        if (s.peer != nullptr) enet_peer_disconnect(s.peer, static_cast<uint32_t>(wire::DisconnectCode::ServerShutdown));
    }
    enet_host_flush(_host.get());
}

void RoomsServer::Impl::OnConnect(ENetPeer* peer, int64_t now) {
    // An address reconnecting faster than its budget is turned away before it costs a session.
    if (!Address(peer->address.host, now).connects.Take(now)) {
        _turnedAwayUntil[peer->address.host] = now + kTurnAwayMs;
        ++_refusedConnects;
        peer->data = nullptr;
        enet_peer_disconnect_now(peer, static_cast<uint32_t>(wire::DisconnectCode::Refused));
        return;
    }
    Session s;
    s.id = _nextSession++;
    s.peer = peer;
    s.address = wire::PeerAddress(peer);
    s.host = peer->address.host;
    s.connectedAtMs = now;
    const RoomsServerOptions& o = _options;
    s.rpcs = TokenBucket(o.rpcsPerSecond, o.rpcBurst, now);
    s.states = TokenBucket(o.statesPerSecond, o.stateBurst, now);
    s.operations = TokenBucket(o.operationsPerSecond, o.operationBurst, now);
    s.bytesIn = TokenBucket(o.bytesInPerSecond, o.bytesInBurst, now);
    s.joins = TokenBucket(o.joinsPerSecond, o.joinBurst, now);
    s.replay = TokenBucket(o.replayBytesPerSecond, o.replayBurst, now);
    s.refusals = TokenBucket(o.refusalsForgivenPerSecond, o.maxRefusalsInARow, now);
    peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(s.id));
    // A slow or silent peer cannot make the service hold its traffic for long.
    enet_peer_timeout(peer, 0, 5000, 10000);
    ++Address(s.host, now).connections;
    _helloDeadlines.emplace_back(now + o.helloTimeoutMs, s.id);
    if (MayLog(now)) log::Info("[rooms] connect {}", s.address);
    _sessions.emplace(s.id, std::move(s));
    ++_connected;
}

AddressBudget& RoomsServer::Impl::Address(const uint32_t host, const int64_t now) {
    const auto it = _addresses.find(host);
    if (it != _addresses.end()) return it->second;
    const RoomsServerOptions& o = _options;
    AddressBudget& a = _addresses[host];
    a.connects = TokenBucket(o.addressConnectsPerSecond, o.addressConnectBurst, now);
    a.bytesIn = TokenBucket(o.addressBytesInPerSecond, o.addressBytesInBurst, now);
    a.joins = TokenBucket(o.addressJoinsPerSecond, o.addressJoinBurst, now);
    a.rooms = TokenBucket(o.addressRoomsPerMinute / 60.0, o.addressRoomBurst, now);
    a.replay = TokenBucket(o.addressReplayBytesPerSecond, o.addressReplayBurst, now);
    return a;
}

void RoomsServer::Impl::SweepAddresses(const int64_t now) {
    for (auto it = _addresses.begin(); it != _addresses.end();) {
        AddressBudget& a = it->second;
        const bool spent = !(a.connects.Full(now) && a.bytesIn.Full(now) && a.joins.Full(now) && a.rooms.Full(now) && a.replay.Full(now));
        it = a.connections == 0 && a.cachedBytes == 0 && !spent ? _addresses.erase(it) : std::next(it);
    }
}

void RoomsServer::Impl::OnDisconnect(Session& s, int64_t now) {
    if (s.room != nullptr) LeaveRoom(s, now, true);
    if (MayLog(now)) log::Info("[rooms] disconnect {} user {}{}", s.address, LogSafe(s.userId), s.dropping ? " (dropped)" : "");
    _out.Forget(s.id);
    if (s.welcomed) _tickets.Revoke(s.userId);
    if (const auto user = _users.find(s.userId); user != _users.end() && user->second == s.id) _users.erase(user);
    if (const auto a = _addresses.find(s.host); a != _addresses.end()) --a->second.connections;
    if (s.peer != nullptr) s.peer->data = nullptr;
    _sessions.erase(s.id);
    --_connected;
    UpdateGauges();
}

void RoomsServer::Impl::OnReceive(Session& s, const ENetPacket& packet, int64_t now) {
    if (s.dropping) return;
    _bytesIn += packet.dataLength;
    // Bytes are paid for before anything is decoded, by the peer and by its address.
    const auto bytes = static_cast<double>(packet.dataLength);
    if (!Rate(s, s.bytesIn, now, bytes)) return;
    if (!Address(s.host, now).bytesIn.Take(now, bytes)) {
        Rate(s, s.bytesIn, now, std::numeric_limits<double>::infinity());  // counted as one refusal
        return;
    }
    wire::PacketReader reader(packet.data, packet.dataLength);
    uint8_t type = 0;
    while (!s.dropping && reader.Next(type)) {
        ++_messagesIn;
        if (!Handle(s, type, reader, now)) break;
    }
    if (reader.Failed() && !s.dropping) Refuse(s, "malformed packet", wire::DisconnectCode::RuleBroken);
}

bool RoomsServer::Impl::Handle(Session& s, uint8_t type, wire::PacketReader& reader, int64_t now) {
    if (!s.welcomed && type != wire::Hello::kType) {
        Refuse(s, "no hello", wire::DisconnectCode::RuleBroken);
        return false;
    }
    switch (type) {
        case wire::Hello::kType: {
            wire::Hello m;
            if (!reader.Read(m)) return false;
            if (s.welcomed) Error(s, "hello twice", now);
            else OnHello(s, m, now);
            return true;
        }
        case wire::JoinRoom::kType: {
            wire::JoinRoom m;
            if (!reader.Read(m)) return false;
            OnJoin(s, m, now);
            return true;
        }
        case wire::LeaveRoom::kType: {
            wire::LeaveRoom m;
            if (!reader.Read(m)) return false;
            if (s.room != nullptr) LeaveRoom(s, now, false);
            _out.Send(s.id, wire::kReliableChannel, wire::LeftRoom{});
            return true;
        }
        case wire::Nickname::kType: {
            wire::Nickname m;
            if (!reader.Read(m)) return false;
            if (!Rate(s, s.operations, now)) return true;
            s.nickname = m.nickname;
            if (s.room != nullptr) s.room->SetNickname(s.actor, m.nickname, _out);
            return true;
        }
        case wire::Instantiate::kType: {
            wire::Instantiate m;
            if (!reader.Read(m)) return false;
            if (!Rate(s, s.operations, now)) return true;
            const std::string why = s.room == nullptr ? "not in a room" : s.room->Instantiate(s.actor, std::move(m), _out);
            if (!why.empty()) Error(s, "Instantiate refused: " + why, now);
            return true;
        }
        case wire::Destroy::kType: {
            wire::Destroy m;
            if (!reader.Read(m)) return false;
            if (!Rate(s, s.operations, now)) return true;
            const std::string why = s.room == nullptr ? "not in a room" : s.room->Destroy(s.actor, m.viewId, _out);
            if (!why.empty()) Error(s, "Destroy refused: " + why, now);
            return true;
        }
        case wire::Rpc::kType: {
            wire::Rpc m;
            if (!reader.Read(m)) return false;
            if (!Rate(s, s.rpcs, now)) return true;
            const std::string why = s.room == nullptr ? "not in a room" : s.room->Call(s.actor, std::move(m), _out);
            if (!why.empty()) Error(s, "RPC refused: " + why, now);
            return true;
        }
        case wire::State::kType: {
            wire::State m;
            if (!reader.Read(m)) return false;
            if (!Rate(s, s.states, now)) return true;
            const std::string why = s.room == nullptr ? "not in a room" : s.room->Stream(s.actor, std::move(m), _out);
            if (!why.empty()) Error(s, "State refused: " + why, now);
            return true;
        }
        default:
            reader.Fail();
            return false;
    }
}

void RoomsServer::Impl::OnHello(Session& s, const wire::Hello& hello, int64_t now) {
    (void)now;
    if (hello.protocol != wire::kRoomsProtocolVersion) {
        Refuse(s, fmt::format("protocol {} not supported", hello.protocol), wire::DisconnectCode::Refused);
        return;
    }
    // The app id is compared but never logged. Without one (open local mode) every app id is let in.
    if (!_options.appId.empty() && hello.appId != _options.appId) {
        Refuse(s, "wrong app id", wire::DisconnectCode::Refused);
        return;
    }
    const auto& versions = _options.acceptedVersions;
    if (!versions.empty() && std::find(versions.begin(), versions.end(), hello.gameVersion) == versions.end()) {
        Refuse(s, fmt::format("game version {} not accepted", LogSafe(hello.gameVersion)), wire::DisconnectCode::Refused);
        return;
    }
    // Players are keyed by user id in a room, so one id is one live connection.
    if (!hello.userId.empty() && _users.contains(hello.userId)) {
        Refuse(s, "user id in use", wire::DisconnectCode::Refused);
        return;
    }
    s.welcomed = true;
    s.gameVersion = hello.gameVersion;
    s.nickname = hello.nickname;
    s.userId = hello.userId.empty() ? fmt::format("u{}-{:08x}", s.id, _rng()) : hello.userId;
    _users[s.userId] = s.id;
    _out.Send(s.id, wire::kReliableChannel, wire::Welcome{s.userId, _directory.PlayersInRooms()});
    _out.Send(s.id, wire::kReliableChannel, wire::ChatTicket{_tickets.Issue(s.userId)});
    if (MayLog(now)) log::Info("[rooms] hello {} user {} version {}", s.address, LogSafe(s.userId), LogSafe(s.gameVersion));
}

void RoomsServer::Impl::OnJoin(Session& s, const wire::JoinRoom& join, int64_t now) {
    const auto fail = [&](const std::string& reason) {
        _out.Send(s.id, wire::kReliableChannel, wire::JoinFailed{join.mode, reason});
    };
    if (s.room != nullptr) return fail("already in a room");
    Room* room = nullptr;
    if (join.mode != wire::JoinMode::Create) room = _directory.FindOpen(s.gameVersion);
    if (room == nullptr && join.mode == wire::JoinMode::Random) return fail("No match found");
    if (const std::string why = JoinBudget(s, room, now); !why.empty()) {
        ++_refusedJoins;
        Error(s, why, now);
        return fail(why);
    }
    if (room == nullptr) {
        const std::string name = join.options.name.empty() ? NewRoomName() : join.options.name;
        if (_directory.Find(name) != nullptr) return fail("a room of that name exists");
        auto created = std::make_unique<Room>(name, s.gameVersion, join.options, _options.room, this);
        room = created.get();
        _directory.Add(std::move(created));
        ++s.roomsCreated;
        log::Info("[rooms] room created {} version {} max {}", LogSafe(name), LogSafe(s.gameVersion),
                  room->Options().maxPlayers);
    }
    s.room = room;
    s.actor = room->Join(s.id, s.userId, s.nickname, now, _out, s.host);
    _directory.Update(*room);
    // The count given at hello left this player out; the joiner hears it again, itself included, so a
    // master filling its room with bots counts itself once.
    _out.Send(s.id, wire::kReliableChannel, wire::PlayersInRooms{_directory.PlayersInRooms()});
    UpdateGauges();
}

thread_local RoomsServer::Impl* RoomsServer::Impl::serving = nullptr;

bool RoomsServer::Impl::MayLog(const int64_t now) {
    if (!_logLines.Take(now)) {
        ++_linesLeftOut;
        return false;
    }
    if (_linesLeftOut > 0) log::Info("[rooms] {} lines about connections left out", std::exchange(_linesLeftOut, 0));
    return true;
}

int ENET_CALLBACK RoomsServer::Impl::Intercept(ENetHost* host, ENetEvent*) {
    if (serving == nullptr || !IsConnectDatagram(*host)) return 0;
    return serving->TurnsAway(host->receivedAddress.host, NowMs()) ? 1 : 0;
}

bool RoomsServer::Impl::TurnsAway(const uint32_t host, const int64_t now) const {
    if (const auto it = _turnedAwayUntil.find(host); it != _turnedAwayUntil.end() && now < it->second) return true;
    const auto it = _addresses.find(host);
    return it != _addresses.end() && it->second.connections >= static_cast<int>(_options.maxConnectionsPerAddress);
}

bool RoomsServer::Impl::MayCache(const uint32_t host, const std::size_t bytes) const {
    const auto it = _addresses.find(host);
    const std::size_t cached = it == _addresses.end() ? 0 : it->second.cachedBytes;
    return cached + bytes <= _options.maxCachedBytesPerAddress;
}

void RoomsServer::Impl::Cached(const uint32_t host, const std::size_t bytes) { Address(host, NowMs()).cachedBytes += bytes; }

void RoomsServer::Impl::Released(const uint32_t host, const std::size_t bytes) {
    if (const auto it = _addresses.find(host); it != _addresses.end())
        it->second.cachedBytes -= std::min(it->second.cachedBytes, bytes);
}

std::string RoomsServer::Impl::JoinBudget(Session& s, const Room* room, const int64_t now) {
    AddressBudget& a = Address(s.host, now);
    // Checked before anything is taken, so a refused join costs no budget.
    if (s.joins.Available(now) < 1 || a.joins.Available(now) < 1) return "too many joins, try again later";
    if (room == nullptr) {
        if (s.roomsCreated >= _options.maxRoomsPerPeer || a.rooms.Available(now) < 1) return "room limit reached";
    } else {
        const auto replay = static_cast<double>(room->CachedBytes());
        if (s.replay.Available(now) < replay || a.replay.Available(now) < replay) return "too many joins, try again later";
        s.replay.Take(now, replay);
        a.replay.Take(now, replay);
    }
    s.joins.Take(now);
    a.joins.Take(now);
    if (room == nullptr) a.rooms.Take(now);
    return {};
}

void RoomsServer::Impl::LeaveRoom(Session& s, int64_t now, bool dropped) {
    if (dropped) s.room->Drop(s.actor, now, _out);
    else s.room->Leave(s.actor, now, _out);
    _directory.Update(*s.room);
    s.room = nullptr;
    s.actor = 0;
    UpdateGauges();
}

void RoomsServer::Impl::Refuse(Session& s, const std::string& reason, wire::DisconnectCode code) {
    if (s.dropping) return;
    s.dropping = true;
    if (code == wire::DisconnectCode::Refused) ++_refusedConnects;
    else ++_dropped;
    if (MayLog(NowMs())) log::Info("[rooms] {} {} user {}: {}", code == wire::DisconnectCode::Refused ? "refused" : "dropped", s.address,
              LogSafe(s.userId), reason);
    // What was queued for this peer goes first, then the reason, then the disconnect.
    _out.Send(s.id, wire::kReliableChannel, wire::Refused{reason});
    SendPackets(_out.TakePackets(), true);
    if (s.room != nullptr) LeaveRoom(s, NowMs(), false);
    enet_peer_disconnect_later(s.peer, static_cast<uint32_t>(code));
}

void RoomsServer::Impl::DropSlow(Session& s, const int64_t now) {
    if (s.dropping) return;
    s.dropping = true;
    ++_dropped;
    ++_droppedSlow;
    if (MayLog(now)) log::Info("[rooms] dropped {} user {}: cannot keep up ({} bytes queued)", s.address, LogSafe(s.userId),
              s.queued.QueuedBytes());
    _out.Forget(s.id);
    // Like a lost link: the room keeps the player inactive for its time to live, if it has one.
    if (s.room != nullptr) LeaveRoom(s, now, true);
    // A disconnect (not a later one) frees the queue at once instead of waiting for it to drain.
    enet_peer_disconnect(s.peer, static_cast<uint32_t>(wire::DisconnectCode::TooSlow));
}

void RoomsServer::Impl::Error(Session& s, const std::string& reason, int64_t now) {
    ++_refusedMessages;
    if (now - s.lastErrorMs >= 1000) {
        s.lastErrorMs = now;
        _out.Send(s.id, wire::kReliableChannel, wire::ErrorNotice{reason});
    }
}

bool RoomsServer::Impl::Rate(Session& s, TokenBucket& bucket, int64_t now, const double cost) {
    if (bucket.Take(now, cost)) {
        s.refusalsInARow = 0;
        return true;
    }
    if (!s.refusals.Take(now)) {
        Refuse(s, "rate limit exceeded", wire::DisconnectCode::RuleBroken);
        return false;
    }
    Error(s, "rate limit", now);
    if (++s.refusalsInARow > _options.maxRefusalsInARow) Refuse(s, "rate limit exceeded", wire::DisconnectCode::RuleBroken);
    return false;
}

void RoomsServer::Impl::Housekeeping(int64_t now) {
    while (!_helloDeadlines.empty() && _helloDeadlines.front().first <= now) {
        const auto it = _sessions.find(_helloDeadlines.front().second);
        _helloDeadlines.pop_front();
        if (it != _sessions.end() && !it->second.welcomed) Refuse(it->second, "no hello in time", wire::DisconnectCode::RuleBroken);
    }
    if (now >= _nextAddressSweepMs) {
        SweepAddresses(now);
        std::erase_if(_turnedAwayUntil, [now](const auto& entry) { return entry.second <= now; });
        _nextAddressSweepMs = now + kAddressSweepMs;
    }
    std::vector<std::string> closing;
    _directory.ForEachWaiting([&](Room& r) {
        r.Tick(now, _out);
        _directory.Update(r);
        if (r.Closable(now)) closing.push_back(r.Name());
    });
    for (const auto& name : closing) {
        _directory.Remove(name);
        log::Info("[rooms] room closed {}", LogSafe(name));
    }
    // Each pass tells one slice of the peers, so every peer hears the count once an interval without
    // a reliable message to thousands of peers in one pass (and their thousands of acks) stalling the relay.
    const auto slices = static_cast<SessionId>(std::max<int64_t>(1, _options.playerCountIntervalMs / kHousekeepingMs));
    const SessionId slice = _housekeepingPasses++ % slices;
    const auto encoded = wire::Encode(wire::PlayersInRooms{_directory.PlayersInRooms()});
    for (const auto& [id, s] : _sessions) {
        if (id % slices == slice && s.welcomed && !s.dropping) _out.Append(id, wire::kReliableChannel, encoded);
    }
    UpdateGauges();
}

void RoomsServer::Impl::SendQueued() { SendPackets(_out.TakePackets(), false); }

void RoomsServer::Impl::SendPackets(const std::vector<Outbox::Packet>& packets, const bool toDropping) {
    const int64_t now = NowMs();
    for (const auto& p : packets) {
        const auto it = _sessions.find(p.to);
        if (it == _sessions.end() || it->second.peer == nullptr) continue;
        Session& s = it->second;
        if (s.dropping && !toDropping) continue;
        if (s.queued.QueuedBytes() + p.bytes.size() > _options.maxQueuedBytesPerPeer) {
            DropSlow(s, now);
            continue;
        }
        if (s.queued.Send(s.peer, p.channel, p.bytes, p.channel == wire::kReliableChannel)) {
            _bytesOut += p.bytes.size();
            _messagesOut += p.messages;
        }
    }
}

std::string RoomsServer::Impl::NewRoomName() {
    std::string name;
    do {
        name = fmt::format("room-{}-{:06x}", ++_roomCounter, _rng() & 0xffffffu);
    } while (_directory.Find(name) != nullptr);
    return name;
}

void RoomsServer::Impl::UpdateGauges() {
    _rooms = _directory.RoomCount();
    _playersInRooms = static_cast<uint64_t>(_directory.PlayersInRooms());
}

RoomsServer::RoomsServer() : _impl(std::make_unique<Impl>()) {}
RoomsServer::~RoomsServer() { Stop(); }
bool RoomsServer::Start(const RoomsServerOptions& options) { return _impl->Start(options); }
void RoomsServer::Stop() { _impl->Stop(); }
bool RoomsServer::Running() const { return _impl->Running(); }
uint16_t RoomsServer::Port() const { return _impl->Port(); }
RoomsServerMetrics RoomsServer::Metrics() const { return _impl->Metrics(); }
bool RoomsServer::ChatTicketValid(const std::string& userId, const std::string& ticket) const {
    return _impl->Tickets().Valid(userId, ticket);
}

}  // namespace sa::rooms
