/*
 * Tells the shards of one process about each other: who holds a user id or room name, which shards
 * have open seats, and which players are moving between them. A shard publishes its seats with
 * SetOpen and its player count with SetPlayers; OpenElsewhere weighs both to pick a port for a
 * join. HandedOver then counts that player as on the way until TakeHandedOver or the time limit
 * settles it. One mutex guards all of this except the player counts, which are atomic.
 */
#include "services/rooms/NodeDirectory.h"

namespace sa::rooms {

Placement NodeDirectory::PlaceJoin(const int shard, const std::string& gameVersion, const std::string&, const bool openHere) {
    // A room open on this shard wins; the default Placement sends the join nowhere else.
    if (openHere) return {};
    if (const auto port = OpenElsewhere(shard, gameVersion)) return Placement{Placement::Kind::Elsewhere, {}, {}, *port, {}, false};
    return Placement{Placement::Kind::Create};
}

SeatClaim NodeDirectory::ClaimSeat(int, const std::string&, const std::string&) {
    return SeatClaim{false, {}, "no seat is reserved here"};
}

InProcessNodeDirectory::InProcessNodeDirectory(const int shards)
    : _onTheWay(static_cast<std::size_t>(shards), 0),
      _ports(static_cast<std::size_t>(shards), 0),
      _players(std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(shards))),
      _shards(shards) {
    for (int i = 0; i < shards; ++i) _players[static_cast<std::size_t>(i)] = 0;
}

void InProcessNodeDirectory::SetPort(const int shard, const uint16_t port) {
    const std::lock_guard lock(_mutex);
    if (shard >= 0 && shard < _shards) _ports[static_cast<std::size_t>(shard)] = port;
}

bool InProcessNodeDirectory::ClaimUser(const std::string& userId, const uint64_t owner) {
    const std::lock_guard lock(_mutex);
    // emplace leaves an existing entry alone, so the first owner keeps the id and any later claim
    // fails, even one by the same owner.
    return _users.emplace(userId, owner).second;
}

void InProcessNodeDirectory::ReleaseUser(const std::string& userId, const uint64_t owner) {
    const std::lock_guard lock(_mutex);
    // The owner must match, or a late release from an earlier connection would free an id that
    // another now holds.
    if (const auto it = _users.find(userId); it != _users.end() && it->second == owner) _users.erase(it);
}

bool InProcessNodeDirectory::ClaimRoomName(const std::string& name, const int shard) {
    const std::lock_guard lock(_mutex);
    return _roomNames.emplace(name, shard).second;
}

void InProcessNodeDirectory::ReleaseRoomName(const std::string& name, const int shard) {
    const std::lock_guard lock(_mutex);
    if (const auto it = _roomNames.find(name); it != _roomNames.end() && it->second == shard) _roomNames.erase(it);
}

void InProcessNodeDirectory::SetOpen(const int shard, const std::string& gameVersion, const int freeSeats) {
    const std::lock_guard lock(_mutex);
    if (freeSeats > 0) {
        _open[gameVersion][shard] = freeSeats;
        return;
    }
    const auto it = _open.find(gameVersion);
    if (it == _open.end()) return;
    it->second.erase(shard);
    // Versions with no open shard are dropped, so the map does not grow with every version ever
    // seen.
    if (it->second.empty()) _open.erase(it);
}

// The caller holds the mutex, which guards the on-the-way counts, and passes a shard in range.
// With 5 players in rooms and 2 on the way the load is 7.
int InProcessNodeDirectory::Load(const int shard) const {
    return _players[static_cast<std::size_t>(shard)] + _onTheWay[static_cast<std::size_t>(shard)];
}

std::optional<uint16_t> InProcessNodeDirectory::OpenElsewhere(const int except, const std::string& gameVersion) const {
    const std::lock_guard lock(_mutex);
    const auto it = _open.find(gameVersion);
    if (it == _open.end() || except < 0 || except >= _shards) return std::nullopt;
    // The least busy shard with a seat left, and only if it is not busier than this one by more than
    // the slack: otherwise every join that lands while another shard's room waits would be sent there,
    // and the shards that hand joins over would hardly ever start a room of their own. Joins already on
    // their way count where they go: in a rush of joins, the shard whose room was open first would
    // otherwise take them all before any of them arrived.
    const int here = Load(except);
    std::optional<uint16_t> best;
    int bestLoad = 0;
    for (const auto& [shard, seats] : it->second) {
        const uint16_t port = _ports[static_cast<std::size_t>(shard)];
        const int load = Load(shard);
        // Skips the asking shard, shards whose port is not set yet, and those whose free seats are
        // all spoken for: 3 seats with 3 players on the way count as full, with 2 on the way one
        // is left.
        if (shard == except || port == 0 || seats <= _onTheWay[static_cast<std::size_t>(shard)] ||
            load > here + kHandOverSlackPlayers)
            continue;
        if (!best || load < bestLoad) {
            best = port;
            bestLoad = load;
        }
    }
    return best;
}

void InProcessNodeDirectory::SetPlayers(const int shard, const int playersInRooms) {
    // Takes no lock, as each count is atomic; PlayersInRooms may therefore add up counts from
    // slightly different moments.
    if (shard >= 0 && shard < _shards) _players[static_cast<std::size_t>(shard)] = playersInRooms;
}

int InProcessNodeDirectory::PlayersInRooms() const {
    int sum = 0;
    for (int i = 0; i < _shards; ++i) sum += _players[static_cast<std::size_t>(i)];
    return sum;
}

void InProcessNodeDirectory::HandedOver(const std::string& userId, const uint16_t port, const int64_t nowMs) {
    const std::lock_guard lock(_mutex);
    ForgetOldHandOvers(nowMs);
    // Shard -1 means the port belongs to no shard here: the hand-over is still remembered, but
    // counts towards no load.
    HandOver next{nowMs, -1};
    for (int shard = 0; shard < _shards; ++shard) {
        if (port != 0 && _ports[static_cast<std::size_t>(shard)] == port) next.shard = shard;
    }
    if (next.shard >= 0) ++_onTheWay[static_cast<std::size_t>(next.shard)];
    const auto [it, added] = _handedOver.try_emplace(userId, next);
    if (!added) {
        // A repeated hand-over replaces the earlier one, whose count is taken back so the player
        // is counted once. Its entry in the order queue stays and is recognised as stale later.
        Settle(it->second);
        it->second = next;
    }
    _handOverOrder.emplace_back(nowMs, userId);
}

bool InProcessNodeDirectory::TakeHandedOver(const std::string& userId, const int64_t nowMs) {
    const std::lock_guard lock(_mutex);
    ForgetOldHandOvers(nowMs);
    const auto it = _handedOver.find(userId);
    if (it == _handedOver.end()) return false;
    Settle(it->second);
    // Erased on use, so one hand-over is honoured once.
    _handedOver.erase(it);
    return true;
}

void InProcessNodeDirectory::Settle(const HandOver& handOver) {
    if (handOver.shard >= 0) --_onTheWay[static_cast<std::size_t>(handOver.shard)];
}

// The caller holds the mutex. The walk stops at the first entry still within the limit, so it
// relies on times being queued in rising order.
void InProcessNodeDirectory::ForgetOldHandOvers(const int64_t nowMs) {
    while (!_handOverOrder.empty() && nowMs - _handOverOrder.front().first > kHandOverMs) {
        const auto& [at, user] = _handOverOrder.front();
        // The time must match, as the user may have been handed over again: after hand-overs at
        // 1000 and 1500, the entry for 1000 is only popped, and the one for 1500 later ends the
        // hand-over.
        if (const auto it = _handedOver.find(user); it != _handedOver.end() && it->second.at == at) {
            Settle(it->second);
            _handedOver.erase(it);
        }
        _handOverOrder.pop_front();
    }
}

}  // namespace sa::rooms
