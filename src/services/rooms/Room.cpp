/*
 * Seats a room's players, hands out view id ranges, caches spawned objects and decides whose
 * messages are passed on. Join and Rejoin seat a player and replay the cache through SendRoomTo;
 * Leave, Drop and Tick go through Remove once a seat is given up, which may erase objects and pick
 * a new master. An object sits in _order under a sequence number that _objects finds by view id,
 * so both maps must change together, along with the counts of the creator, the room and the
 * ledger.
 */
#include "services/rooms/Room.h"

#include <algorithm>
#include <limits>

namespace sa::rooms {

Room::Room(std::string name, std::string gameVersion, const wire::RoomOptions& options, const RoomLimits& limits,
           CacheLedger* ledger)
    : _name(std::move(name)), _gameVersion(std::move(gameVersion)), _options(options), _limits(limits), _ledger(ledger) {
    _options.name = _name;
    if (_options.maxPlayers == 0 || _options.maxPlayers > _limits.maxRoomSize) _options.maxPlayers = _limits.maxRoomSize;
    // A time below zero becomes 0, which makes Drop remove the player at once instead of keeping
    // the seat.
    _options.playerTtlMs = std::clamp(_options.playerTtlMs, 0, _limits.maxPlayerTtlMs);
    _options.emptyRoomTtlMs = std::clamp(_options.emptyRoomTtlMs, 0, _limits.maxEmptyRoomTtlMs);
}

// Objects still cached are given back to the ledger here, so the ledger has to outlive the room.
Room::~Room() {
    if (_ledger == nullptr) return;
    for (const auto& [seq, object] : _order) _ledger->Released(object.creatorKey, object.bytes);
}

// Kept seats count, so the place of a dropped player is not given away. Join does not check this
// itself; its caller has to.
bool Room::IsFull() const { return _players.size() >= _options.maxPlayers; }

bool Room::AcceptsRandomJoin() const { return _options.isOpen && _options.isVisible && !IsFull(); }

bool Room::Closable(int64_t nowMs) const {
    return _players.empty() && nowMs - _emptySinceMs >= _options.emptyRoomTtlMs;
}

Room::Player* Room::Find(int32_t actor) {
    const auto it = _players.find(actor);
    return it == _players.end() ? nullptr : &it->second;
}

bool Room::IsActive(int32_t actor) const {
    const auto it = _players.find(actor);
    return it != _players.end() && it->second.active;
}

// The n seated players can fill at most n of the n + 1 entries, so a free one is always found.
// With numbers 0, 1 and 3 taken, four entries are checked and the result is 2.
int32_t Room::LowestFreeNumber() const {
    std::vector<bool> used(_players.size() + 1, false);
    for (const auto& [actor, p] : _players) {
        if (p.record.number >= 0 && static_cast<std::size_t>(p.record.number) < used.size()) used[p.record.number] = true;
    }
    return static_cast<int32_t>(std::find(used.begin(), used.end(), false) - used.begin());
}

uint32_t Room::FreeViewIds(const Player& p) const {
    uint32_t n = 0;
    for (const auto& [first, end] : p.viewIds) n += end - first;
    return n;
}

// Blocks are cut from one counter for the whole room, so no id is granted twice. When out is null,
// the caller has to tell the player its range.
void Room::Grant(Player& p, Outbox* out) {
    const uint32_t block = _limits.viewIdBlock;
    // Compared by subtraction, because _nextViewId + block could wrap around.
    if (_nextViewId > std::numeric_limits<uint32_t>::max() - block) return;  // the room has used up its ids
    p.viewIds.emplace_back(_nextViewId, _nextViewId + block);
    if (out != nullptr) out->Send(p.session, wire::kReliableChannel, wire::ViewIds{_nextViewId, block});
    _nextViewId += block;
}

wire::PlayerRecord Room::Visible(const wire::PlayerRecord& r, int32_t viewer) const {
    wire::PlayerRecord v = r;
    if (!_options.publishUserId && r.actor != viewer) v.userId.clear();
    return v;
}

// Actors start at 1, so passing 0 leaves nobody out. Inactive players are skipped; Rejoin sends
// them the room's state again.
void Room::ToOthers(int32_t actor, wire::Channel channel, const std::vector<char>& encoded, Outbox& out) const {
    for (const auto& [other, p] : _players) {
        if (other != actor && p.active) out.Append(p.session, channel, encoded);
    }
}

int32_t Room::Join(SessionId session, const std::string& userId, const std::string& nickname, int64_t nowMs,
                   Outbox& out, const uint32_t creatorKey) {
    (void)nowMs;
    const int32_t actor = _nextActor++;
    Player p;
    p.session = session;
    p.creatorKey = creatorKey;
    p.record = {actor, userId, nickname, LowestFreeNumber()};
    // Granted without a message, since the range travels in JoinedRoom. It is read before p is
    // moved into the map.
    Grant(p, nullptr);
    const auto [first, end] = p.viewIds.front();
    _players.emplace(actor, std::move(p));
    ++_activePlayers;
    // Settled before SendRoomTo, which names the master to the newcomer. No MasterSwitched is
    // needed: the room lacks an active master only while nobody else is active to hear it.
    if (_master == 0 || !IsActive(_master)) _master = actor;

    SendRoomTo(actor, first, end - first, out);

    for (const auto& [a, other] : _players) {
        if (a != actor && other.active)
            out.Send(other.session, wire::kReliableChannel, wire::PlayerEntered{Visible(_players.at(actor).record, a)});
    }
    return actor;
}

void Room::SendRoomTo(int32_t actor, uint32_t viewIdFirst, uint32_t viewIdCount, Outbox& out) const {
    const SessionId session = _players.at(actor).session;
    wire::JoinedRoom joined;
    joined.roomName = _name;
    joined.options = _options;
    joined.localActor = actor;
    joined.masterActor = _master;
    for (const auto& [a, other] : _players) joined.players.push_back(Visible(other.record, actor));
    joined.viewIdFirst = viewIdFirst;
    joined.viewIdCount = viewIdCount;
    out.Send(session, wire::kReliableChannel, joined);
    // Every live object, in creation order, before anything else reaches the player.
    for (const auto& [seq, object] : _order) out.Send(session, wire::kReliableChannel, object.spawn);
}

void Room::ReserveViewIds(int32_t actor, uint32_t count, Outbox& out) {
    Player* p = Find(actor);
    if (p == nullptr || !p->active) return;
    // Free ids and live objects together stay within the object limit plus one block, so a peer
    // cannot make the room hand out ids without end.
    const std::size_t cap = _limits.maxObjectsPerPlayer + _limits.viewIdBlock;
    // With the default limits cap is 3072 + 256 = 3328. A player with 256 free ids and no objects
    // that asks for 600 gets two blocks and ends with 768. With 3000 objects and 100 free ids the
    // sum is 3356, so it gets none.
    while (FreeViewIds(*p) < count && FreeViewIds(*p) + p->objects + _limits.viewIdBlock <= cap) {
        const uint32_t before = FreeViewIds(*p);
        Grant(*p, &out);
        if (FreeViewIds(*p) == before) return;  // the room has used up its ids
    }
}

bool Room::HoldsSeat(int32_t actor) const {
    const auto it = _players.find(actor);
    return it != _players.end() && !it->second.active;
}

bool Room::Rejoin(int32_t actor, SessionId session, Outbox& out) {
    Player* p = Find(actor);
    if (p == nullptr || p->active) return false;
    // Both fields are set before ChooseMaster, which picks among active players only and sends to
    // their current sessions.
    p->active = true;
    p->session = session;
    if (_master == 0 || !IsActive(_master)) ChooseMaster(out);
    // The player keeps the view ids it was granted; it heard of them before it dropped.
    SendRoomTo(actor, 0, 0, out);
    return true;
}

void Room::Leave(int32_t actor, int64_t nowMs, Outbox& out) { Remove(actor, nowMs, out); }

void Room::Drop(int32_t actor, int64_t nowMs, Outbox& out) {
    Player* p = Find(actor);
    if (p == nullptr) return;
    if (_options.playerTtlMs <= 0) {
        Remove(actor, nowMs, out);
        return;
    }
    // A second drop must neither count the player out twice nor extend its deadline.
    if (!p->active) return;
    p->active = false;
    --_activePlayers;
    p->inactiveUntilMs = nowMs + _options.playerTtlMs;
    // The player is already marked inactive, so it cannot be chosen again.
    if (_master == actor) ChooseMaster(out);
}

void Room::Tick(int64_t nowMs, Outbox& out) {
    // Collected first, because Remove erases from _players and would break the loop over it.
    std::vector<int32_t> expired;
    for (const auto& [actor, p] : _players) {
        if (!p.active && nowMs >= p.inactiveUntilMs) expired.push_back(actor);
    }
    for (const int32_t actor : expired) Remove(actor, nowMs, out);
}

void Room::Remove(int32_t actor, int64_t nowMs, Outbox& out) {
    const auto it = _players.find(actor);
    if (it == _players.end()) return;
    if (it->second.active) --_activePlayers;
    // Erased before anything is sent, so the messages below skip the leaver and ChooseMaster
    // cannot pick it.
    _players.erase(it);
    if (_options.cleanupCacheOnLeave) {
        // Selection goes by spawn.owner, not creator: room objects have owner 0 and stay when the
        // master that made them leaves. Ids are gathered first because EraseObject changes _order.
        std::vector<uint32_t> owned;
        for (const auto& [seq, object] : _order) {
            if (object.spawn.owner == actor) owned.push_back(object.spawn.viewId);
        }
        for (const uint32_t id : owned) EraseObject(id, 0, out);
    }
    ToOthers(0, wire::kReliableChannel, wire::Encode(wire::PlayerLeft{actor}), out);
    if (_master == actor) ChooseMaster(out);
    if (_players.empty()) _emptySinceMs = nowMs;
}

// With no active player left, _master becomes 0 and nothing is sent; the next Join or Rejoin fills
// the place.
void Room::ChooseMaster(Outbox& out) {
    // The active player with the lowest player number takes over.
    int32_t next = 0;
    int32_t bestNumber = std::numeric_limits<int32_t>::max();
    for (const auto& [actor, p] : _players) {
        if (p.active && p.record.number < bestNumber) {
            bestNumber = p.record.number;
            next = actor;
        }
    }
    _master = next;
    if (next != 0) ToOthers(0, wire::kReliableChannel, wire::Encode(wire::MasterSwitched{next}), out);
}

// The actor in except has removed its own copy already and gets no Destroy; 0 tells everyone.
void Room::EraseObject(uint32_t viewId, int32_t except, Outbox& out) {
    const auto it = _objects.find(viewId);
    if (it == _objects.end()) return;
    const auto object = _order.find(it->second);
    // A room object can outlive its creator's seat, so the player's counts are lowered only if it
    // is still found. The ledger is told either way, under the key stored with the object.
    if (Player* creator = Find(object->second.creator); creator != nullptr && creator->objects > 0) {
        --creator->objects;
        creator->objectBytes -= std::min(creator->objectBytes, object->second.bytes);
    }
    _cachedBytes -= object->second.bytes;
    if (_ledger != nullptr) _ledger->Released(object->second.creatorKey, object->second.bytes);
    _order.erase(object);
    _objects.erase(it);
    ToOthers(except, wire::kReliableChannel, wire::Encode(wire::Destroy{viewId}), out);
}

std::string Room::Instantiate(int32_t actor, wire::Instantiate message, Outbox& out) {
    Player* p = Find(actor);
    if (p == nullptr || !p->active) return "not in the room";
    if (message.owner == 0) {
        if (actor != _master) return "only the master client creates room objects";
    } else if (message.owner != actor) {
        return "an object's owner is its creator";
    }
    if (message.templatePath.empty()) return "no template path";
    // Ids are used in order, but a client may skip some (spawns it made while its link was away and
    // then destroyed): any unused granted id is good, and the ones before it are spent.
    const auto range = std::find_if(p->viewIds.begin(), p->viewIds.end(), [&](const auto& r) {
        return r.first <= message.viewId && message.viewId < r.second;
    });
    if (range == p->viewIds.end()) return "view id not granted";
    if (p->objects >= _limits.maxObjectsPerPlayer || _order.size() >= _limits.maxObjectsPerRoom) return "too many objects";
    // Encoded once: its size is what the limits and the ledger count, and the same bytes go to the
    // other players.
    auto encoded = wire::Encode(message);
    if (p->objectBytes + encoded.size() > _limits.maxObjectBytesPerPlayer ||
        _cachedBytes + encoded.size() > _limits.maxObjectBytesPerRoom ||
        (_ledger != nullptr && !_ledger->MayCache(p->creatorKey, encoded.size())))
        return "too many object bytes";

    // With ranges [1, 257) and [513, 769), using id 520 drops the first range and leaves [521,
    // 769). Using 768 would leave the second one empty, so it is removed too.
    range->first = message.viewId + 1;
    p->viewIds.erase(p->viewIds.begin(), range);
    if (p->viewIds.front().first == p->viewIds.front().second) p->viewIds.pop_front();
    // Refilled while some ids may remain, by default below 128, so the client can go on spawning
    // until the new block reaches it.
    if (FreeViewIds(*p) < _limits.viewIdBlock / 2) Grant(*p, &out);

    ++p->objects;
    p->objectBytes += encoded.size();
    _cachedBytes += encoded.size();
    const uint64_t seq = _nextSeq++;
    // The view id is read here, before message is moved into the object.
    _objects.emplace(message.viewId, seq);
    _order.emplace(seq, Object{std::move(message), actor, encoded.size(), p->creatorKey});
    if (_ledger != nullptr) _ledger->Cached(p->creatorKey, encoded.size());
    // The creator made its copy already; everyone else gets it now.
    ToOthers(actor, wire::kReliableChannel, encoded, out);
    return {};
}

std::string Room::Destroy(int32_t actor, uint32_t viewId, Outbox& out) {
    if (!IsActive(actor)) return "not in the room";
    const auto it = _objects.find(viewId);
    if (it == _objects.end()) return {};  // already gone: two destroys of one piece are normal
    const Object& object = _order.at(it->second);
    if (object.spawn.owner != actor && actor != _master) return "only the owner or the master client destroys an object";
    // The destroyer removed its own copy already.
    EraseObject(viewId, actor, out);
    return {};
}

std::string Room::Call(int32_t actor, wire::Rpc message, Outbox& out) {
    if (!IsActive(actor)) return "not in the room";
    const auto it = _objects.find(message.viewId);
    if (it == _objects.end()) return "no object with view id " + std::to_string(message.viewId);
    const Object& object = _order.at(it->second);
    // Overwritten with the actual caller, whatever the client put there.
    message.sender = actor;
    if (message.target == wire::RpcTarget::MasterClient) {
        // Anyone in the room may ask the master; the master runs its own calls at once.
        if (actor != _master && IsActive(_master)) {
            out.Send(_players.at(_master).session, wire::kReliableChannel, message);
        }
        return {};
    }
    if (object.spawn.owner != actor && actor != _master)
        return "only the owner or the master client calls " + message.method + " on all";
    // Calls are not cached, so a player who joins later does not receive earlier ones.
    ToOthers(actor, wire::kReliableChannel, wire::Encode(message), out);
    return {};
}

std::string Room::Stream(int32_t actor, wire::State message, Outbox& out) {
    if (!IsActive(actor)) return "not in the room";
    const auto it = _objects.find(message.viewId);
    if (it == _objects.end()) return {};  // late stream of an object just destroyed
    const Object& object = _order.at(it->second);
    // The master stands in for room objects and for those whose owner is inactive or gone. This is
    // asked for each message, so an owner that rejoins has control again at once.
    const bool controls = object.spawn.owner == actor ||
                          (actor == _master && (object.spawn.owner == 0 || !IsActive(object.spawn.owner)));
    if (!controls) return "only the object's owner streams its state";
    // The cached spawn is not updated: a newcomer gets the object as it was created and sees its
    // state with the next stream.
    ToOthers(actor, wire::kStreamChannel, wire::Encode(message), out);
    return {};
}

void Room::SetNickname(int32_t actor, const std::string& nickname, Outbox& out) {
    Player* p = Find(actor);
    if (p == nullptr) return;
    // Stored in the record, so later JoinedRoom lists carry the new name; a kept seat can be
    // renamed too.
    p->record.nickname = nickname;
    ToOthers(actor, wire::kReliableChannel, wire::Encode(wire::Nickname{actor, nickname}), out);
}

}  // namespace sa::rooms
