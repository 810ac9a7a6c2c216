/*
 * Turns the packets of connected peers into room actions and collects the replies until Take hands
 * them out. A peer goes through Connect, a hello, a join and at last Disconnected, and token
 * buckets per peer and per address limit what it may spend on the way. Rooms live in this shard's
 * directory, while user ids, room names and open seats are claimed from or reported to a node
 * directory shared with other shards. After a room changes, Filed must run before PublishOpen,
 * which reads the refreshed index. Tick drives the periodic work: timeouts, room ticks, closing
 * rooms and player counts.
 */
#include "services/rooms/RoomsRelay.h"

#include <algorithm>
#include <optional>
#include <set>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "core/Log.h"
#include "net/wire/RoomsMessages.h"

namespace sa::rooms {
namespace {

constexpr int64_t kHousekeepingMs = 100;
constexpr int64_t kAddressSweepMs = 1000;
constexpr int64_t kTurnAwayMs = 1000;
constexpr int kNameAttempts = 8;  // generated names that are all taken: the create fails, nothing loops on

// Peer-supplied text in a log line: control characters escaped, length capped.
std::string LogSafe(const std::string& text) {
    // The cap of 64 applies to the input, before escaping: a newline becomes the four characters
    // \x0a, so the result can reach 256. The cast to unsigned keeps bytes from 0x80 up, negative
    // where char is signed, from counting as control characters.
    std::string out;
    for (const char c : text.substr(0, 64)) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        else out += c;
    }
    return out;
}

}  // namespace

// Without a node directory in the options the relay makes its own for a single shard and sets its
// shard number to 0 to match. One passed in is not owned and must outlive the relay, because the
// destructor still calls it.
RoomsRelay::RoomsRelay(const RoomsServerOptions& options, uint64_t seed)
    : _options(options), _logLines(50, 200, 0), _rng(static_cast<std::mt19937::result_type>(seed)) {
    _tickets.ShareWith(options.ticketShare);
    _node = options.node;
    if (_node == nullptr) {
        _ownNode = std::make_unique<InProcessNodeDirectory>(1);
        _node = _ownNode.get();
        _options.shard = 0;
    }
}

// Withdraws from the node what this shard has put there: open seats, player count, room names and
// user ids. Only a welcomed peer holds a user id, and one that was handed over has already let go
// of it.
RoomsRelay::~RoomsRelay() {
    for (const auto& [version, seats] : _publishedOpen) _node->SetOpen(_options.shard, version, 0);
    _node->SetPlayers(_options.shard, 0);
    for (const auto& name : _directory.Names()) _node->ReleaseRoomName(name, _options.shard);
    for (const auto& [id, s] : _peers) {
        if (s.welcomed && !s.handedOver) _node->ReleaseUser(s.userId, Owner(s));
    }
}

// Returns the new session id, or 0 when the address is over its connect budget. Only the rate is
// checked here; the limit on simultaneous connections is in TurnsAway. The peer can do nothing but
// say hello until OnHello welcomes it.
SessionId RoomsRelay::Connect(const std::string& address, int64_t nowMs, uint32_t host) {
    _lastNowMs = nowMs;
    AddressBudget& a = Address(host, nowMs);
    // An address reconnecting faster than its budget is turned away before it costs a peer.
    if (!a.connects.Take(nowMs)) {
        // Refused at 5000, the host is turned away by TurnsAway up to 5999 and may try again at
        // 6000.
        _turnedAwayUntil[host] = nowMs + kTurnAwayMs;
        ++_refusedConnects;
        return 0;
    }
    const RoomsServerOptions& o = _options;
    Peer s;
    s.id = _nextSession++;
    s.address = address;
    s.host = host;
    s.connectedAtMs = nowMs;
    s.rpcs = TokenBucket(o.rpcsPerSecond, o.rpcBurst, nowMs);
    s.states = TokenBucket(o.statesPerSecond, o.stateBurst, nowMs);
    s.operations = TokenBucket(o.operationsPerSecond, o.operationBurst, nowMs);
    s.bytesIn = TokenBucket(o.bytesInPerSecond, o.bytesInBurst, nowMs);
    s.joins = TokenBucket(o.joinsPerSecond, o.joinBurst, nowMs);
    s.replay = TokenBucket(o.replayBytesPerSecond, o.replayBurst, nowMs);
    s.refusals = TokenBucket(o.refusalsForgivenPerSecond, o.maxRefusalsInARow, nowMs);
    ++a.connections;
    const SessionId id = s.id;
    // Every peer gets the same timeout, so with time moving forward the queue is sorted by
    // deadline and Housekeeping need only look at its front.
    _helloDeadlines.emplace_back(nowMs + o.helloTimeoutMs, id);
    _peers.emplace(id, std::move(s));
    ++_connected;
    if (MayLog(nowMs)) log::Info("[rooms] connect {}", address);
    return id;
}

// Only looks and takes nothing from a budget, so asking creates no entry for an unknown host.
bool RoomsRelay::TurnsAway(uint32_t host, int64_t nowMs) const {
    if (const auto it = _turnedAwayUntil.find(host); it != _turnedAwayUntil.end() && nowMs < it->second) return true;
    const auto it = _addresses.find(host);
    return it != _addresses.end() && it->second.connections >= static_cast<int>(_options.maxConnectionsPerAddress);
}

// Takes one line from the log budget. Lines over it are counted, and the next line that is let
// through is preceded by one giving that count, which then starts again from 0.
bool RoomsRelay::MayLog(int64_t nowMs) {
    if (!_logLines.Take(nowMs)) {
        ++_linesLeftOut;
        return false;
    }
    if (_linesLeftOut > 0) log::Info("[rooms] {} lines about connections left out", std::exchange(_linesLeftOut, 0));
    return true;
}

// Tells whether the address can hold this many more bytes, without reserving them: the sum only
// grows when Cached is called. A host with no entry counts as holding 0.
bool RoomsRelay::MayCache(uint32_t host, std::size_t bytes) const {
    const auto it = _addresses.find(host);
    const std::size_t cached = it == _addresses.end() ? 0 : it->second.cachedBytes;
    return cached + bytes <= _options.maxCachedBytesPerAddress;
}

void RoomsRelay::Cached(uint32_t host, std::size_t bytes) { Address(host, _lastNowMs).cachedBytes += bytes; }

// Never takes off more than is recorded, since the unsigned sum would wrap to a huge value: with
// 100 bytes cached and 150 released it ends at 0. An address with no entry is left alone.
void RoomsRelay::Released(uint32_t host, std::size_t bytes) {
    if (const auto it = _addresses.find(host); it != _addresses.end())
        it->second.cachedBytes -= std::min(it->second.cachedBytes, bytes);
}

// Finds the budgets of an address or creates them on first use. All connections from one host
// share them, so opening more connections does not buy more traffic, joins or rooms.
RoomsRelay::AddressBudget& RoomsRelay::Address(uint32_t host, int64_t now) {
    const auto it = _addresses.find(host);
    if (it != _addresses.end()) return it->second;
    const RoomsServerOptions& o = _options;
    AddressBudget& a = _addresses[host];
    a.connects = TokenBucket(o.addressConnectsPerSecond, o.addressConnectBurst, now);
    a.bytesIn = TokenBucket(o.addressBytesInPerSecond, o.addressBytesInBurst, now);
    a.joins = TokenBucket(o.addressJoinsPerSecond, o.addressJoinBurst, now);
    // The option counts per minute and the bucket per second: 6 rooms a minute becomes 0.1 a
    // second. Dividing by 60.0 keeps the fraction.
    a.rooms = TokenBucket(o.addressRoomsPerMinute / 60.0, o.addressRoomBurst, now);
    a.replay = TokenBucket(o.addressReplayBytesPerSecond, o.addressReplayBurst, now);
    return a;
}

// Forgets an address once it has no connections, no cached bytes and every bucket is full again.
// Dropping it while a bucket is still part spent would let a client regain a fresh budget by
// disconnecting and coming back.
void RoomsRelay::SweepAddresses(int64_t now) {
    for (auto it = _addresses.begin(); it != _addresses.end();) {
        AddressBudget& a = it->second;
        const bool spent = !(a.connects.Full(now) && a.bytesIn.Full(now) && a.joins.Full(now) && a.rooms.Full(now) && a.replay.Full(now));
        it = a.connections == 0 && a.cachedBytes == 0 && !spent ? _addresses.erase(it) : std::next(it);
    }
    std::erase_if(_turnedAwayUntil, [now](const auto& entry) { return entry.second <= now; });
}

// Ends a session, and is the one place where a peer is erased; an unknown session is ignored. A
// peer that chose to go leaves its room for good, while a lost connection is a drop, for which the
// room may keep the seat.
void RoomsRelay::Disconnected(SessionId session, int64_t nowMs, const bool chosen) {
    const auto it = _peers.find(session);
    if (it == _peers.end()) return;
    _lastNowMs = nowMs;
    Peer& s = it->second;
    if (s.room != nullptr) LeaveRoom(s, nowMs, !chosen);
    if (MayLog(nowMs)) log::Info("[rooms] disconnect {} user {}{}", s.address, LogSafe(s.userId), s.dropping ? " (dropped)" : "");
    _out.Forget(s.id);
    // After a hand-over the user id may already belong to the client's new connection, so neither
    // it nor the chat ticket is touched again.
    if (s.welcomed && !s.handedOver) {
        _tickets.Revoke(s.userId);
        _node->ReleaseUser(s.userId, Owner(s));
    }
    if (const auto a = _addresses.find(s.host); a != _addresses.end()) --a->second.connections;
    _peers.erase(it);
    --_connected;
    UpdateGauges();
}

// Decodes the messages of one packet in order and stops at the first that fails or gets the peer
// dropped. A dropped peer stays in _peers until Disconnected, so the reference holds through the
// loop and its later packets are ignored here.
void RoomsRelay::Receive(SessionId session, const void* data, std::size_t size, int64_t nowMs) {
    const auto found = _peers.find(session);
    if (found == _peers.end() || found->second.dropping) return;
    Peer& s = found->second;
    _lastNowMs = nowMs;
    _bytesIn += size;
    // Bytes are paid for before anything is decoded, by the peer and by its address.
    const auto bytes = static_cast<double>(size);
    if (!Rate(s, s.bytesIn, nowMs, bytes)) return;
    if (!Address(s.host, nowMs).bytesIn.Take(nowMs, bytes)) {
        Rate(s, s.bytesIn, nowMs, std::numeric_limits<double>::infinity());  // counted as one refusal
        return;
    }
    wire::PacketReader reader(data, size);
    uint8_t type = 0;
    while (!s.dropping && reader.Next(type)) {
        ++_messagesIn;
        if (!Handle(s, type, reader, nowMs)) break;
    }
    if (reader.Failed() && !s.dropping) Refuse(s, "malformed packet", wire::DisconnectCode::RuleBroken, nowMs);
}

// May be called as often as the caller likes; the work runs at most once per 100 ms. The next run
// is counted from this one, so a late tick is not made up for: due at 1100 but called at 1130, the
// following run is due at 1230.
void RoomsRelay::Tick(int64_t nowMs) {
    _lastNowMs = nowMs;
    if (nowMs < _nextHousekeepingMs) return;
    Housekeeping(nowMs);
    _nextHousekeepingMs = nowMs + kHousekeepingMs;
}

// Decodes one message and passes it on. False ends the packet, true goes on to the next message.
// Each case reads its message in full before asking Rate, so the reader stands at the next message
// even when this one is over budget and ignored. Room calls return an empty string for success, or
// the reason that goes into the error notice.
bool RoomsRelay::Handle(Peer& s, uint8_t type, wire::PacketReader& reader, int64_t now) {
    if (!s.welcomed && type != wire::Hello::kType) {
        Refuse(s, "no hello", wire::DisconnectCode::RuleBroken, now);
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
        case wire::ReserveViewIds::kType: {
            wire::ReserveViewIds m;
            if (!reader.Read(m)) return false;
            if (!Rate(s, s.operations, now)) return true;
            if (s.room != nullptr) s.room->ReserveViewIds(s.actor, m.count, _out);
            else Error(s, "ReserveViewIds refused: not in a room", now);
            return true;
        }
        case wire::ClaimSeat::kType: {
            wire::ClaimSeat m;
            if (!reader.Read(m)) return false;
            // The token is only stored here. The next OnJoin presents it to the node and clears
            // it, whether or not it is granted.
            if (Rate(s, s.operations, now) && s.room == nullptr) s.seatToken = std::move(m.token);
            return true;
        }
        case wire::RejoinRoom::kType: {
            wire::RejoinRoom m;
            if (!reader.Read(m)) return false;
            if (Rate(s, s.operations, now)) OnRejoin(s, m, now);
            return true;
        }
        case wire::LeaveRoom::kType: {
            wire::LeaveRoom m;
            if (!reader.Read(m)) return false;
            if (s.room != nullptr) LeaveRoom(s, now, false);
            // Sent even if the peer was in no room, so the client gets an answer either way.
            _out.Send(s.id, wire::kReliableChannel, wire::LeftRoom{});
            return true;
        }
        case wire::Nickname::kType: {
            wire::Nickname m;
            if (!reader.Read(m)) return false;
            if (!Rate(s, s.operations, now)) return true;
            // Kept on the peer as well, because OnJoin passes it to whichever room is joined
            // later.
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
            // Marks the reader as failed, which makes Receive drop the peer for a malformed
            // packet.
            reader.Fail();
            return false;
    }
}

// Checks protocol, app id and game version before claiming the user id, so a refusal leaves
// nothing to release. An empty list of accepted versions lets every version in. The peer is marked
// welcomed only once the claim is granted, and that flag is what later makes Disconnected release
// it.
void RoomsRelay::OnHello(Peer& s, const wire::Hello& hello, int64_t now) {
    if (hello.protocol != wire::kRoomsProtocolVersion) {
        Refuse(s, fmt::format("protocol {} not supported", hello.protocol), wire::DisconnectCode::Refused, now);
        return;
    }
    // The app id is compared but never logged. Without one (open local mode) every app id is let in.
    if (!_options.appId.empty() && hello.appId != _options.appId) {
        Refuse(s, "wrong app id", wire::DisconnectCode::Refused, now);
        return;
    }
    const auto& versions = _options.acceptedVersions;
    if (!versions.empty() && std::find(versions.begin(), versions.end(), hello.gameVersion) == versions.end()) {
        Refuse(s, fmt::format("game version {} not accepted", LogSafe(hello.gameVersion)), wire::DisconnectCode::Refused, now);
        return;
    }
    // Players are keyed by user id in a room, so one id is one live connection.
    // Over the whole node: the shards share the user ids.
    const std::string userId = hello.userId.empty() ? fmt::format("u{}-{}-{:08x}", _options.shard, s.id, _rng()) : hello.userId;
    if (!_node->ClaimUser(userId, Owner(s))) {
        Refuse(s, "user id in use", wire::DisconnectCode::Refused, now);
        return;
    }
    s.welcomed = true;
    s.gameVersion = hello.gameVersion;
    s.nickname = hello.nickname;
    s.userId = userId;
    _out.Send(s.id, wire::kReliableChannel, wire::Welcome{s.userId, _node->PlayersInRooms()});
    _out.Send(s.id, wire::kReliableChannel, wire::ChatTicket{_tickets.Issue(s.userId)});
    if (MayLog(now)) log::Info("[rooms] hello {} user {} version {}", s.address, LogSafe(s.userId), LogSafe(s.gameVersion));
}

// Picks a room in this order: the one reserved by a seat token, the oldest open one here, then
// whatever the node's placement says, which may send the client elsewhere. With no room found, a
// Random join fails and the other modes create one. Every failure is answered with JoinFailed and
// leaves the peer outside a room.
void RoomsRelay::OnJoin(Peer& s, const wire::JoinRoom& join, int64_t now) {
    const auto fail = [&](const std::string& reason) {
        _out.Send(s.id, wire::kReliableChannel, wire::JoinFailed{join.mode, reason});
    };
    if (s.room != nullptr) return fail("already in a room");
    // Asking the node's directory may cost a call to the cluster's store: never more often than the
    // join budgets allow, and a join that finds nothing or presents a bad seat still spends one.
    AddressBudget& a = Address(s.host, now);
    if (s.joins.Available(now) < 1 || a.joins.Available(now) < 1) {
        ++_refusedJoins;
        return fail("too many joins, try again later");
    }
    // For the ways out that never reach JoinBudget or HandOver, which take the join themselves.
    const auto spendJoin = [&] {
        s.joins.Take(now);
        a.joins.Take(now);
    };
    Room* room = nullptr;
    // A join handed here from another shard or node is carried out here, never handed on again.
    bool placed = _node->TakeHandedOver(s.userId, now);
    if (!s.seatToken.empty()) {
        const SeatClaim claim = _node->ClaimSeat(_options.shard, std::exchange(s.seatToken, {}), s.userId);
        if (!claim.granted) {
            spendJoin();
            ++_refusedSeats;
            if (MayLog(now)) log::Info("[rooms] seat of user {} refused: {}", LogSafe(s.userId), claim.reason);
            return fail(claim.reason);
        }
        placed = true;
        // The reserved room may have ended or filled meanwhile: then any open room here, or a new one.
        if (!claim.room.empty()) room = _directory.Find(claim.room);
        // A full room is given up here, so the search below can still find the player a place.
        if (room != nullptr && room->IsFull()) room = nullptr;
    }
    if (room == nullptr && join.mode != wire::JoinMode::Create) room = _directory.FindOpen(s.gameVersion);
    if (!placed && join.mode != wire::JoinMode::Create) {
        const Placement p = _node->PlaceJoin(_options.shard, s.gameVersion, s.userId, room != nullptr);
        if (p.kind == Placement::Kind::Here && !p.room.empty()) {
            // The room is looked up again and checked, since the node's answer may name one that
            // has closed or filled; in that case the open room found earlier stands.
            if (Room* reserved = _directory.Find(p.room); reserved != nullptr && !reserved->IsFull()) room = reserved;
        }
        // When HandOver returns false, the join simply carries on in this shard.
        if (p.kind == Placement::Kind::Elsewhere && HandOver(s, p, now)) return;
    }
    if (room == nullptr && join.mode == wire::JoinMode::Random) {
        spendJoin();
        return fail("No match found");
    }
    if (const std::string why = JoinBudget(s, room, now); !why.empty()) {
        ++_refusedJoins;
        Error(s, why, now);
        return fail(why);
    }
    if (room == nullptr) {
        // A name is one room's over the whole node (and cluster), whichever shard a player asks.
        const std::string name = join.options.name.empty() ? NewRoomName() : join.options.name;
        // NewRoomName returns a name it has already claimed, or an empty one when it gave up, so
        // only a name chosen by the player is claimed here.
        if (name.empty() || (!join.options.name.empty() && !ClaimRoomName(name))) return fail("a room of that name exists");
        auto created = std::make_unique<Room>(name, s.gameVersion, join.options, _options.room, this);
        room = created.get();
        _directory.Add(std::move(created));
        ++s.roomsCreated;
        log::Info("[rooms] room created {} version {} max {}", LogSafe(name), LogSafe(s.gameVersion),
                  room->Options().maxPlayers);
    }
    s.room = room;
    s.actor = room->Join(s.id, s.userId, s.nickname, now, _out, s.host);
    // Joining changed the room's seats and player count. The directory must hear of it before
    // PublishOpen asks for the oldest open room and UpdateGauges reads the total.
    Filed(*room);
    GiveRejoinToken(s);
    PublishOpen(room->GameVersion());
    UpdateGauges();
    // The count given at hello left this player out; the joiner hears it again, itself included, so a
    // master filling its room with bots counts itself once.
    _out.Send(s.id, wire::kReliableChannel, wire::PlayersInRooms{_node->PlayersInRooms()});
}

// Sends the client to another shard or node in place of joining here. Returns false, with the user
// id still held, when the join budgets do not allow it.
bool RoomsRelay::HandOver(Peer& s, const Placement& placement, const int64_t now) {
    // A hand-over costs a join, so a client cannot bounce between shards for free.
    AddressBudget& a = Address(s.host, now);
    if (!s.joins.Take(now) || !a.joins.Take(now)) return false;
    // The client connects again elsewhere with the same user id: this connection lets go of it (and
    // of its chat ticket) now, before the client's new hello can arrive there.
    _tickets.Revoke(s.userId);
    _node->ReleaseUser(s.userId, Owner(s));
    // Keeps Disconnected and the destructor from releasing the user id a second time, when the new
    // connection may hold it.
    s.handedOver = true;
    // Within a node the note left here is what TakeHandedOver finds when the join arrives at the
    // other shard, so it is not passed on again. Across nodes the client is given the placement's
    // token.
    if (!placement.acrossNodes) _node->HandedOver(s.userId, placement.port, now);
    ++_handedOver;
    if (placement.acrossNodes) ++_handedToNodes;
    _out.Send(s.id, wire::kReliableChannel, wire::JoinElsewhere{placement.port, placement.host, placement.token});
    if (MayLog(now))
        log::Info("[rooms] join of user {} handed to {}:{}", LogSafe(s.userId), placement.host.empty() ? "port" : placement.host,
                  placement.port);
    return true;
}

// Call this after every change to a room's players. It renews the room's place in the directory's
// indexes and then reports its figures to the node.
void RoomsRelay::Filed(Room& room) {
    _directory.Update(room);
    const wire::RoomOptions& o = room.Options();
    _node->RoomChanged(_options.shard, RoomFigures{room.Name(), room.GameVersion(), static_cast<int>(o.maxPlayers), room.Seats(),
                                                   o.isOpen, o.isVisible});
}

// Tells the node how many seats this shard can offer for a game version, and stays silent when the
// number is the one last sent. With a maximum of 10 and 7 seats taken it sends 3. Versions at 0
// are dropped from _publishedOpen, so the destructor resets just those still on offer.
void RoomsRelay::PublishOpen(const std::string& gameVersion) {
    // The room a join handed here takes is the oldest open one: its free seats are what may be sent.
    const Room* open = _directory.FindOpen(gameVersion);
    const int seats = open == nullptr ? 0 : std::max(0, static_cast<int>(open->Options().maxPlayers) - open->Seats());
    const auto it = _publishedOpen.find(gameVersion);
    if (it != _publishedOpen.end() && it->second == seats) return;
    _node->SetOpen(_options.shard, gameVersion, seats);
    if (seats > 0) _publishedOpen[gameVersion] = seats;
    else if (it != _publishedOpen.end()) _publishedOpen.erase(it);
}

// Each join or rejoin gets a new secret. It stays with the peer until LeaveRoom, which files it
// under _keptSeats if the connection was lost and the room holds the seat.
void RoomsRelay::GiveRejoinToken(Peer& s) {
    s.rejoinToken = NewSecret();
    _out.Send(s.id, wire::kReliableChannel, wire::RejoinToken{s.rejoinToken});
}

// Puts a returning player back in the seat kept under its token. The token must match the user id
// and the room name together. A rejoin refused for its budget leaves the token in place for
// another try, while one that gets past the budgets uses it up.
void RoomsRelay::OnRejoin(Peer& s, const wire::RejoinRoom& rejoin, int64_t now) {
    const auto fail = [&](const std::string& reason) {
        _out.Send(s.id, wire::kReliableChannel, wire::JoinFailed{wire::JoinMode::Rejoin, reason});
    };
    if (s.room != nullptr) return fail("already in a room");
    const auto it = _keptSeats.find(rejoin.token);
    // A token is bound to its user and room; a wrong guess does not spend someone else's.
    if (it == _keptSeats.end() || it->second.userId != s.userId || it->second.roomName != rejoin.roomName)
        return fail("no seat kept for this player");
    // A copy, because the entry is erased before the seat is used.
    const KeptSeat seat = it->second;
    Room* room = _directory.Find(seat.roomName);
    // The room's objects are replayed as to a joiner, so a rejoin spends the same budgets.
    if (const std::string why = room == nullptr ? std::string() : JoinBudget(s, room, now); !why.empty()) {
        ++_refusedJoins;
        return fail(why);
    }
    _keptSeats.erase(it);  // single use, whatever follows
    if (room == nullptr || !room->Rejoin(seat.actor, s.id, _out)) return fail("the room no longer keeps this seat");
    s.room = room;
    s.actor = seat.actor;
    Filed(*room);
    _out.Send(s.id, wire::kReliableChannel, wire::Rejoined{});
    GiveRejoinToken(s);
    _out.Send(s.id, wire::kReliableChannel, wire::PlayersInRooms{_node->PlayersInRooms()});
    log::Info("[rooms] rejoined {} user {} room {}", s.address, LogSafe(s.userId), LogSafe(seat.roomName));
    UpdateGauges();
}

// Drops tokens whose room has closed or has given up the seat. Housekeeping calls it after
// removing closed rooms, so their tokens go in the same pass.
void RoomsRelay::ForgetLostSeats() {
    std::erase_if(_keptSeats, [&](const auto& entry) {
        const Room* room = _directory.Find(entry.second.roomName);
        return room == nullptr || !room->HoldsSeat(entry.second.actor);
    });
}

// Takes the peer out of its room, which must not be null. The room itself stays even when empty;
// Housekeeping closes it later.
void RoomsRelay::LeaveRoom(Peer& s, int64_t now, bool dropped) {
    if (dropped) s.room->Drop(s.actor, now, _out);
    else s.room->Leave(s.actor, now, _out);
    Filed(*s.room);
    // Asked after Drop, because the room decides there whether to hold the seat. The token is
    // filed before it is cleared from the peer.
    if (dropped && s.room->HoldsSeat(s.actor))
        _keptSeats[s.rejoinToken] = KeptSeat{s.userId, s.room->Name(), s.actor};
    s.rejoinToken.clear();
    PublishOpen(s.room->GameVersion());
    s.room = nullptr;
    s.actor = 0;
    UpdateGauges();
}

// Gets rid of a peer: notice, leaving the room, then a queued disconnect. The peer is only marked
// here and is erased when Disconnected is called for it. A second call does nothing, so a peer is
// counted and disconnected once.
void RoomsRelay::Refuse(Peer& s, const std::string& reason, wire::DisconnectCode code, int64_t now) {
    if (s.dropping) return;
    if (code == wire::DisconnectCode::Refused) ++_refusedConnects;
    else ++_dropped;
    if (MayLog(now)) log::Info("[rooms] {} {} user {}: {}", code == wire::DisconnectCode::Refused ? "refused" : "dropped", s.address,
              LogSafe(s.userId), reason);
    // What was queued for this peer goes first, then the reason, then the disconnect.
    _out.Send(s.id, wire::kReliableChannel, wire::Refused{reason});
    MoveQueued(_pending.packets, true);
    s.dropping = true;
    // Counts as leaving by choice, so a peer thrown out keeps no seat to rejoin.
    if (s.room != nullptr) LeaveRoom(s, now, false);
    _pending.disconnects.emplace_back(s.id, code);
}

// Counts every refused message but sends at most one notice a second to a peer: after one at 5000,
// an error at 5999 is only counted and one at 6000 is sent.
void RoomsRelay::Error(Peer& s, const std::string& reason, int64_t now) {
    ++_refusedMessages;
    if (now - s.lastErrorMs >= 1000) {
        s.lastErrorMs = now;
        _out.Send(s.id, wire::kReliableChannel, wire::ErrorNotice{reason});
    }
}

// Returns an empty string once the join is paid for, or the reason it is refused. A null room
// means one is to be created, which costs room budget; an existing room costs its cached bytes,
// since those are replayed to the joiner. With 20000 bytes cached, both the peer and its address
// must have 20000 left.
std::string RoomsRelay::JoinBudget(Peer& s, const Room* room, int64_t now) {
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

// Pays for one action and returns whether it may go ahead. Two limits decide when a peer over its
// budget is dropped. The run of refusals ends with any success, so with a maximum of 3 the fourth
// in a row drops it. The refusals bucket is not reset by a success, so a peer mixing good and
// excess messages is dropped too once that runs out.
bool RoomsRelay::Rate(Peer& s, TokenBucket& bucket, int64_t now, double cost) {
    if (bucket.Take(now, cost)) {
        s.refusalsInARow = 0;
        return true;
    }
    if (!s.refusals.Take(now)) {
        Refuse(s, "rate limit exceeded", wire::DisconnectCode::RuleBroken, now);
        return false;
    }
    Error(s, "rate limit", now);
    if (++s.refusalsInARow > _options.maxRefusalsInARow) Refuse(s, "rate limit exceeded", wire::DisconnectCode::RuleBroken, now);
    return false;
}

// One pass of timed work. Hello timeouts come first, then the address sweep, room ticks, closing,
// lost seats, open seats and player counts. Rooms are closed before the open seats are published,
// so no seat in a closed room is offered.
void RoomsRelay::Housekeeping(int64_t now) {
    while (!_helloDeadlines.empty() && _helloDeadlines.front().first <= now) {
        const auto it = _peers.find(_helloDeadlines.front().second);
        _helloDeadlines.pop_front();
        if (it != _peers.end() && !it->second.welcomed) Refuse(it->second, "no hello in time", wire::DisconnectCode::RuleBroken, now);
    }
    if (now >= _nextAddressSweepMs) {
        SweepAddresses(now);
        _nextAddressSweepMs = now + kAddressSweepMs;
    }
    std::vector<std::string> closing;
    std::set<std::string> versions;
    _directory.ForEachWaiting([&](Room& r) {
        r.Tick(now, _out);
        Filed(r);
        versions.insert(r.GameVersion());
        // Only the name is noted, since removing the room now would destroy it in the middle of
        // its own visit.
        if (r.Closable(now)) closing.push_back(r.Name());
    });
    for (const auto& name : closing) {
        // The node needs the game version, so this comes before Remove destroys the room.
        if (const Room* r = _directory.Find(name)) _node->RoomEnded(_options.shard, name, r->GameVersion());
        _directory.Remove(name);
        _node->ReleaseRoomName(name, _options.shard);
        log::Info("[rooms] room closed {}", LogSafe(name));
    }
    if (!_keptSeats.empty()) ForgetLostSeats();
    // Each version touched is published once, however many of its rooms ticked.
    for (const auto& version : versions) PublishOpen(version);
    // Each pass tells one slice of the peers, so every peer hears the count once an interval without
    // a reliable message to thousands of peers in one pass (and their thousands of acks) stalling the relay.
    const auto slices = static_cast<SessionId>(std::max<int64_t>(1, _options.playerCountIntervalMs / kHousekeepingMs));
    // With an interval of 5000 ms there are 50 slices, and peer 123 is told on the passes where
    // the remainder is 23. An interval under 100 ms gives one slice, so everyone is told on each
    // pass.
    const SessionId slice = _housekeepingPasses++ % slices;
    // Encoded once, as the same bytes go to every peer in the slice.
    const auto encoded = wire::Encode(wire::PlayersInRooms{_node->PlayersInRooms()});
    for (const auto& [id, s] : _peers) {
        if (id % slices == slice && s.welcomed && !s.dropping) _out.Append(id, wire::kReliableChannel, encoded);
    }
    UpdateGauges();
}

// Empties the outbox into the given list. Packets for peers that are gone, or being dropped unless
// asked for, are discarded and do not count as sent.
void RoomsRelay::MoveQueued(std::vector<Outbox::Packet>& into, bool includeDropping) {
    for (auto& p : _out.TakePackets()) {
        const auto it = _peers.find(p.to);
        if (it == _peers.end() || (!includeDropping && it->second.dropping)) continue;
        _bytesOut += p.bytes.size();
        _messagesOut += p.messages;
        into.push_back(std::move(p));
    }
}

// Hands the caller the packets and disconnects gathered since the last call and starts afresh, so
// each is given out once.
RoomsRelay::Output RoomsRelay::Take() {
    MoveQueued(_pending.packets, false);
    return std::exchange(_pending, {});
}

std::vector<SessionId> RoomsRelay::Sessions() const {
    std::vector<SessionId> out;
    for (const auto& [id, s] : _peers) out.push_back(id);
    return out;
}

// Copies stored counters and gauges. The room and player figures are those of the last
// UpdateGauges.
RoomsServerMetrics RoomsRelay::Metrics() const {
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
    m.refusedJoins = _refusedJoins;
    m.handedOver = _handedOver;
    m.handedToNodes = _handedToNodes;
    m.refusedSeats = _refusedSeats;
    return m;
}

// True means the name is now held on the node for this shard, and it stays so until the room
// closes or the relay is destroyed.
bool RoomsRelay::ClaimRoomName(const std::string& name) {
    // This shard's own rooms first: no call to the node (or the cluster's store) for a name in use here.
    return _directory.Find(name) == nullptr && _node->ClaimRoomName(name, _options.shard);
}

std::string RoomsRelay::NewRoomName() {
    // The shard in the name keeps the shards' names apart, but a player may have chosen one of this
    // form for a room elsewhere: a generated name is claimed like a chosen one.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        // Shard 2, counter 15 and random bits 0xab12 give room-2-15-00ab12; the mask keeps the
        // last part to six digits. The counter moves on with each attempt, so a retry never
        // repeats a name.
        std::string name = fmt::format("room-{}-{}-{:06x}", _options.shard, ++_roomCounter, _rng() & 0xffffffu);
        if (ClaimRoomName(name)) return name;
    }
    return {};
}

// Run after any change to rooms or players. The node is given this shard's total, not the
// difference, so repeating the call does no harm.
void RoomsRelay::UpdateGauges() {
    _rooms = _directory.RoomCount();
    _playersInRooms = static_cast<uint64_t>(_directory.PlayersInRooms());
    _node->SetPlayers(_options.shard, _directory.PlayersInRooms());
}

}  // namespace sa::rooms
