#include "services/rooms/RoomsRelay.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "core/Log.h"
#include "net/wire/RoomsMessages.h"

namespace sa::rooms {
namespace {

constexpr int64_t kHousekeepingMs = 100;

// Peer-supplied text in a log line: control characters escaped, length capped.
std::string LogSafe(const std::string& text) {
    std::string out;
    for (const char c : text.substr(0, 64)) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        else out += c;
    }
    return out;
}

}  // namespace

RoomsRelay::RoomsRelay(const RoomsServerOptions& options, uint64_t seed)
    : _options(options), _rng(static_cast<std::mt19937::result_type>(seed)) {}

SessionId RoomsRelay::Connect(const std::string& address, int64_t nowMs) {
    Peer s;
    s.id = _nextSession++;
    s.address = address;
    s.connectedAtMs = nowMs;
    const SessionId id = s.id;
    _peers.emplace(id, std::move(s));
    ++_connected;
    log::Info("[rooms] connect {}", address);
    return id;
}

void RoomsRelay::Disconnected(SessionId session, int64_t nowMs) {
    const auto it = _peers.find(session);
    if (it == _peers.end()) return;
    Peer& s = it->second;
    if (s.room != nullptr) LeaveRoom(s, nowMs, true);
    log::Info("[rooms] disconnect {} user {}{}", s.address, LogSafe(s.userId), s.dropping ? " (dropped)" : "");
    _out.Forget(s.id);
    if (s.welcomed) _tickets.Revoke(s.userId);
    _peers.erase(it);
    --_connected;
    UpdateGauges();
}

void RoomsRelay::Receive(SessionId session, const void* data, std::size_t size, int64_t nowMs) {
    const auto found = _peers.find(session);
    if (found == _peers.end() || found->second.dropping) return;
    Peer& s = found->second;
    _bytesIn += size;
    wire::PacketReader reader(data, size);
    uint8_t type = 0;
    while (!s.dropping && reader.Next(type)) {
        ++_messagesIn;
        if (!Handle(s, type, reader, nowMs)) break;
    }
    if (reader.Failed() && !s.dropping) Refuse(s, "malformed packet", wire::DisconnectCode::RuleBroken, nowMs);
}

void RoomsRelay::Tick(int64_t nowMs) {
    if (nowMs < _nextHousekeepingMs) return;
    Housekeeping(nowMs);
    _nextHousekeepingMs = nowMs + kHousekeepingMs;
}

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
            if (Rate(s, s.operations, _options.operationsPerSecond, _options.operationBurst, now)) OnJoin(s, m, now);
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
            if (!Rate(s, s.operations, _options.operationsPerSecond, _options.operationBurst, now)) return true;
            s.nickname = m.nickname;
            if (s.room != nullptr) s.room->SetNickname(s.actor, m.nickname, _out);
            return true;
        }
        case wire::Instantiate::kType: {
            wire::Instantiate m;
            if (!reader.Read(m)) return false;
            if (!Rate(s, s.operations, _options.operationsPerSecond, _options.operationBurst, now)) return true;
            const std::string why = s.room == nullptr ? "not in a room" : s.room->Instantiate(s.actor, std::move(m), _out);
            if (!why.empty()) Error(s, "Instantiate refused: " + why, now);
            return true;
        }
        case wire::Destroy::kType: {
            wire::Destroy m;
            if (!reader.Read(m)) return false;
            if (!Rate(s, s.operations, _options.operationsPerSecond, _options.operationBurst, now)) return true;
            const std::string why = s.room == nullptr ? "not in a room" : s.room->Destroy(s.actor, m.viewId, _out);
            if (!why.empty()) Error(s, "Destroy refused: " + why, now);
            return true;
        }
        case wire::Rpc::kType: {
            wire::Rpc m;
            if (!reader.Read(m)) return false;
            if (!Rate(s, s.rpcs, _options.rpcsPerSecond, _options.rpcBurst, now)) return true;
            const std::string why = s.room == nullptr ? "not in a room" : s.room->Call(s.actor, std::move(m), _out);
            if (!why.empty()) Error(s, "RPC refused: " + why, now);
            return true;
        }
        case wire::State::kType: {
            wire::State m;
            if (!reader.Read(m)) return false;
            if (!Rate(s, s.states, _options.statesPerSecond, _options.stateBurst, now)) return true;
            const std::string why = s.room == nullptr ? "not in a room" : s.room->Stream(s.actor, std::move(m), _out);
            if (!why.empty()) Error(s, "State refused: " + why, now);
            return true;
        }
        default:
            reader.Fail();
            return false;
    }
}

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
    if (!hello.userId.empty()) {
        for (const auto& [id, other] : _peers) {
            if (id != s.id && other.welcomed && !other.dropping && other.userId == hello.userId) {
                Refuse(s, "user id in use", wire::DisconnectCode::Refused, now);
                return;
            }
        }
    }
    s.welcomed = true;
    s.gameVersion = hello.gameVersion;
    s.nickname = hello.nickname;
    s.userId = hello.userId.empty() ? fmt::format("u{}-{:08x}", s.id, _rng()) : hello.userId;
    _out.Send(s.id, wire::kReliableChannel, wire::Welcome{s.userId, _directory.PlayersInRooms()});
    _out.Send(s.id, wire::kReliableChannel, wire::ChatTicket{_tickets.Issue(s.userId)});
    log::Info("[rooms] hello {} user {} version {}", s.address, LogSafe(s.userId), LogSafe(s.gameVersion));
}

void RoomsRelay::OnJoin(Peer& s, const wire::JoinRoom& join, int64_t now) {
    const auto fail = [&](const std::string& reason) {
        _out.Send(s.id, wire::kReliableChannel, wire::JoinFailed{join.mode, reason});
    };
    if (s.room != nullptr) return fail("already in a room");
    Room* room = nullptr;
    if (join.mode != wire::JoinMode::Create) room = _directory.FindOpen(s.gameVersion);
    if (room == nullptr && join.mode == wire::JoinMode::Random) return fail("No match found");
    if (room == nullptr) {
        if (s.roomsCreated >= _options.maxRoomsPerPeer) return fail("room limit reached");
        const std::string name = join.options.name.empty() ? NewRoomName() : join.options.name;
        if (_directory.Find(name) != nullptr) return fail("a room of that name exists");
        auto created = std::make_unique<Room>(name, s.gameVersion, join.options, _options.room);
        room = created.get();
        _directory.Add(std::move(created));
        ++s.roomsCreated;
        log::Info("[rooms] room created {} version {} max {}", LogSafe(name), LogSafe(s.gameVersion),
                  room->Options().maxPlayers);
    }
    s.room = room;
    s.actor = room->Join(s.id, s.userId, s.nickname, now, _out);
    // The count given at hello left this player out; the joiner hears it again, itself included, so a
    // master filling its room with bots counts itself once.
    _out.Send(s.id, wire::kReliableChannel, wire::PlayersInRooms{_directory.PlayersInRooms()});
    UpdateGauges();
}

void RoomsRelay::LeaveRoom(Peer& s, int64_t now, bool dropped) {
    if (dropped) s.room->Drop(s.actor, now, _out);
    else s.room->Leave(s.actor, now, _out);
    s.room = nullptr;
    s.actor = 0;
    UpdateGauges();
}

void RoomsRelay::Refuse(Peer& s, const std::string& reason, wire::DisconnectCode code, int64_t now) {
    if (s.dropping) return;
    if (code == wire::DisconnectCode::Refused) ++_refusedConnects;
    else ++_dropped;
    log::Info("[rooms] {} {} user {}: {}", code == wire::DisconnectCode::Refused ? "refused" : "dropped", s.address,
              LogSafe(s.userId), reason);
    // What was queued for this peer goes first, then the reason, then the disconnect.
    _out.Send(s.id, wire::kReliableChannel, wire::Refused{reason});
    MoveQueued(_pending.packets, true);
    s.dropping = true;
    if (s.room != nullptr) LeaveRoom(s, now, false);
    _pending.disconnects.emplace_back(s.id, code);
}

void RoomsRelay::Error(Peer& s, const std::string& reason, int64_t now) {
    ++_refusedMessages;
    if (now - s.lastErrorMs >= 1000) {
        s.lastErrorMs = now;
        _out.Send(s.id, wire::kReliableChannel, wire::ErrorNotice{reason});
    }
}

bool RoomsRelay::Rate(Peer& s, TokenBucket& bucket, double rate, double burst, int64_t now) {
    if (bucket.Take(now, rate, burst)) {
        s.refusalsInARow = 0;
        return true;
    }
    Error(s, "rate limit", now);
    if (++s.refusalsInARow > _options.maxRefusalsInARow) Refuse(s, "rate limit exceeded", wire::DisconnectCode::RuleBroken, now);
    return false;
}

void RoomsRelay::Housekeeping(int64_t now) {
    for (auto& [id, s] : _peers) {
        if (!s.welcomed && !s.dropping && now - s.connectedAtMs > _options.helloTimeoutMs)
            Refuse(s, "no hello in time", wire::DisconnectCode::RuleBroken, now);
    }
    std::vector<std::string> closing;
    _directory.ForEach([&](Room& r) {
        r.Tick(now, _out);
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
    for (const auto& [id, s] : _peers) {
        if (id % slices == slice && s.welcomed && !s.dropping) _out.Append(id, wire::kReliableChannel, encoded);
    }
    UpdateGauges();
}

void RoomsRelay::MoveQueued(std::vector<Outbox::Packet>& into, bool includeDropping) {
    for (auto& p : _out.TakePackets()) {
        const auto it = _peers.find(p.to);
        if (it == _peers.end() || (!includeDropping && it->second.dropping)) continue;
        _bytesOut += p.bytes.size();
        _messagesOut += p.messages;
        into.push_back(std::move(p));
    }
}

RoomsRelay::Output RoomsRelay::Take() {
    MoveQueued(_pending.packets, false);
    return std::exchange(_pending, {});
}

std::vector<SessionId> RoomsRelay::Sessions() const {
    std::vector<SessionId> out;
    for (const auto& [id, s] : _peers) out.push_back(id);
    return out;
}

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
    return m;
}

std::string RoomsRelay::NewRoomName() {
    std::string name;
    do {
        name = fmt::format("room-{}-{:06x}", ++_roomCounter, _rng() & 0xffffffu);
    } while (_directory.Find(name) != nullptr);
    return name;
}

void RoomsRelay::UpdateGauges() {
    _rooms = _directory.RoomCount();
    _playersInRooms = static_cast<uint64_t>(_directory.PlayersInRooms());
}

}  // namespace sa::rooms
