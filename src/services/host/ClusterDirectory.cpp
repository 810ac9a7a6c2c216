#include "services/host/ClusterDirectory.h"

#include <charconv>

#include "core/Log.h"

namespace sa {

namespace {

constexpr std::chrono::milliseconds kUserTtl{10000};  // renewed every second by the holder
constexpr std::size_t kUsersPerRenewal = 500;         // keys per script call

// KEYS: user keys; ARGV: node, ttl ms, "1" to write missing keys again (Redis lost them). A plain renewal
// never writes a missing key: the user may have been released (and handed to another node) since the
// list was taken, and bringing its key back would lock the user out there.
constexpr const char* kRenewUsers = R"(
for _, k in ipairs(KEYS) do
  local holder = redis.call('GET', k)
  if holder == ARGV[1] or (not holder and ARGV[3] == '1') then redis.call('SET', k, ARGV[1], 'PX', ARGV[2]) end
end
return 1
)";

std::string UserKey(const std::string& userId) { return "sa:user:" + userId; }

uint16_t PortOf(const std::string& address) {
    const auto colon = address.rfind(':');
    unsigned port = 0;
    if (colon == std::string::npos) return 0;
    const char* first = address.data() + colon + 1;
    const char* last = address.data() + address.size();
    const auto [ptr, ec] = std::from_chars(first, last, port);
    return ec == std::errc{} && ptr == last && port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

}  // namespace

ClusterDirectory::ClusterDirectory(ClusterNode& node, const int shards) : _node(node), _local(shards) {
    for (int i = 0; i < shards; ++i) {
        ShardLink link;
        link.redis = node.NewConnection();
        link.seats = std::make_unique<cluster::SeatBroker>(*link.redis);
        link.nodes = std::make_unique<cluster::NodeRegistry>(*link.redis);
        link.names = std::make_unique<cluster::RoomNames>(*link.redis);
        _links.push_back(std::move(link));
    }
}

ClusterDirectory::ShardLink* ClusterDirectory::Link(const int shard) {
    return shard >= 0 && static_cast<std::size_t>(shard) < _links.size() ? &_links[static_cast<std::size_t>(shard)] : nullptr;
}

void ClusterDirectory::Failed(const cluster::RedisConnection& redis) {
    if (!redis.Connected()) _node.MarkUnreachable();
}

bool ClusterDirectory::ClaimUser(const std::string& userId, const uint64_t owner) {
    if (!_local.ClaimUser(userId, owner)) return false;
    ShardLink* link = Link(rooms::OwnerShard(owner));
    // Redis unreachable: the id is checked on this node only until it is back.
    bool told = false;
    if (link != nullptr && Usable()) {
        const auto r = link->redis->Script(cluster::kClaimHeldKey, {UserKey(userId)}, {_node.NodeId(), std::to_string(kUserTtl.count()), cluster::kNodeKeyPrefix});
        if (!r) Failed(*link->redis);
        if (r && r->Integer() && *r->Integer() == 0) {
            _local.ReleaseUser(userId, owner);
            return false;  // live on another node
        }
        told = r.has_value();
    }
    const std::lock_guard lock(_mutex);
    _users[userId] = owner;
    if (!told) _stale = true;  // its key is written with the next renewal that gets through
    return true;
}

void ClusterDirectory::ReleaseUser(const std::string& userId, const uint64_t owner) {
    {
        const std::lock_guard lock(_mutex);
        const auto it = _users.find(userId);
        if (it == _users.end() || it->second != owner) return;
        _users.erase(it);
    }
    _local.ReleaseUser(userId, owner);
    ShardLink* link = Link(rooms::OwnerShard(owner));
    if (link != nullptr && Usable() && !link->redis->Script(cluster::kReleaseHeldKey, {UserKey(userId)}, {_node.NodeId()})) Failed(*link->redis);
}

bool ClusterDirectory::ClaimRoomName(const std::string& name, const int shard) {
    if (!_local.ClaimRoomName(name, shard)) return false;
    ShardLink* link = Link(shard);
    // Redis unreachable: the name is checked on this node only, and claimed with the next renewal
    // that gets through.
    if (link != nullptr && Usable()) {
        const cluster::NameClaim claim = link->names->Claim(name, _node.NodeId());
        if (claim == cluster::NameClaim::HeldElsewhere) {
            _local.ReleaseRoomName(name, shard);
            return false;  // a room of that name lives on another node
        }
        if (claim == cluster::NameClaim::Unreachable) Failed(*link->redis);
    }
    const std::lock_guard lock(_mutex);
    _names[name] = NameHeld{shard, false};
    _releasedNames.erase(name);
    return true;
}

void ClusterDirectory::ReleaseRoomName(const std::string& name, const int shard) {
    {
        const std::lock_guard lock(_mutex);
        const auto it = _names.find(name);
        if (it == _names.end() || it->second.shard != shard) return;
        _names.erase(it);
    }
    _local.ReleaseRoomName(name, shard);
    ShardLink* link = Link(shard);
    if (link != nullptr && Usable() && link->names->Release(name, _node.NodeId())) return;
    if (link != nullptr) Failed(*link->redis);
    const std::lock_guard lock(_mutex);
    if (!_names.contains(name)) _releasedNames.insert(name);  // given back with the next renewal that gets through
}

int ClusterDirectory::PlayersInRooms() const {
    const int local = _local.PlayersInRooms();
    return Usable() ? std::max(local, _node.ClusterPlayers(local)) : local;
}

rooms::Placement ClusterDirectory::PlaceJoin(const int shard, const std::string& gameVersion, const std::string& userId,
                                             const bool openHere) {
    ShardLink* link = Link(shard);
    if (link == nullptr || !Usable()) return NodeDirectory::PlaceJoin(shard, gameVersion, userId, openHere);
    const auto seat = link->seats->Reserve(gameVersion, userId);
    if (seat) return SeatPlacement(shard, *link, *seat, gameVersion, userId);
    if (!link->redis->Connected()) {
        Failed(*link->redis);
        return NodeDirectory::PlaceJoin(shard, gameVersion, userId, openHere);
    }
    return NewRoomPlacement(shard, *link, gameVersion, userId, openHere);
}

rooms::Placement ClusterDirectory::SeatPlacement(const int shard, ShardLink& link, const cluster::Seat& seat,
                                                 const std::string& gameVersion, const std::string& userId) {
    using Kind = rooms::Placement::Kind;
    if (seat.node != _node.NodeId()) {
        const uint16_t port = PortOf(seat.address);
        if (port != 0) return rooms::Placement{Kind::Elsewhere, {}, HostOf(seat.address), port, seat.token, true};
        return rooms::Placement{Kind::Create};
    }
    int holder = -1;
    {
        const std::lock_guard lock(_mutex);
        if (const auto it = _listings.find(seat.room); it != _listings.end()) holder = it->second.shard;
    }
    if (holder == shard || holder < 0) {
        // Ours, on this very shard: the seat is taken now rather than left to count against the room.
        link.seats->ClaimOnNode(seat.token, userId, _node.NodeId());
        if (holder < 0) return NodeDirectory::PlaceJoin(shard, gameVersion, userId, false);  // it ended meanwhile
        return rooms::Placement{Kind::Here, LocalName(seat.room)};
    }
    const uint16_t port = PortOf(_node.ShardAddress(holder));
    return rooms::Placement{Kind::Elsewhere, {}, {}, port, seat.token, false};
}

rooms::Placement ClusterDirectory::NewRoomPlacement(const int shard, ShardLink& link, const std::string& gameVersion,
                                                    const std::string& userId, const bool openHere) {
    using Kind = rooms::Placement::Kind;
    if (openHere) return {};  // its own room, not yet listed (or listed again after a restart)
    // No room anywhere: the least loaded node creates it; this node when it is the one (or none is listed).
    const auto least = link.nodes->LeastLoaded();
    if (!least || least->id == _node.NodeId()) return NodeDirectory::PlaceJoin(shard, gameVersion, userId, false);
    const uint16_t port = PortOf(least->roomsAddress);
    const std::string token = port == 0 ? std::string() : link.seats->ReserveNew(userId, least->id);
    if (token.empty()) return rooms::Placement{Kind::Create};
    return rooms::Placement{Kind::Elsewhere, {}, HostOf(least->roomsAddress), port, token, true};
}

rooms::SeatClaim ClusterDirectory::ClaimSeat(const int shard, const std::string& token, const std::string& userId) {
    ShardLink* link = Link(shard);
    if (link == nullptr || !Usable()) return {false, {}, "the cluster directory is unreachable: seats on other nodes cannot be taken now"};
    const cluster::ClaimedSeat claim = link->seats->ClaimOnNode(token, userId, _node.NodeId());
    switch (claim.result) {
        case cluster::ClaimResult::Granted: return {true, claim.room.empty() ? std::string() : LocalName(claim.room), {}};
        case cluster::ClaimResult::WrongUser: return {false, {}, "seat token belongs to another player"};
        case cluster::ClaimResult::WrongRoom: return {false, {}, "seat token is for another node"};
        case cluster::ClaimResult::Unreachable:
            Failed(*link->redis);
            return {false, {}, "the cluster directory is unreachable: seats on other nodes cannot be taken now"};
        case cluster::ClaimResult::Unknown: break;
    }
    return {false, {}, "seat token unknown, used or expired"};
}

std::string ClusterDirectory::LocalName(const std::string& key) const {
    const std::string prefix = _node.NodeId() + "/";
    return key.compare(0, prefix.size(), prefix) == 0 ? key.substr(prefix.size()) : std::string();
}

cluster::RoomListing ClusterDirectory::ToListing(const std::string& key, const Listing& listing) const {
    const rooms::RoomFigures& f = listing.figures;
    return cluster::RoomListing{key, f.gameVersion, _node.NodeId(), f.maxPlayers, f.players, f.open, f.visible,
                                _node.ShardAddress(listing.shard)};
}

void ClusterDirectory::RoomChanged(const int shard, const rooms::RoomFigures& room) {
    const std::string key = Key(room.name);
    Listing listing{shard, room};
    {
        const std::lock_guard lock(_mutex);
        auto& known = _listings[key];
        if (known.shard == shard && known.figures == room) return;  // nothing moved: no Redis call
        known = listing;
    }
    ShardLink* link = Link(shard);
    if (link != nullptr && Usable() && link->seats->Publish(ToListing(key, listing))) return;
    if (link != nullptr) Failed(*link->redis);
    const std::lock_guard lock(_mutex);
    _stale = true;  // written with the next renewal that gets through
}

void ClusterDirectory::RoomEnded(const int shard, const std::string& name, const std::string& gameVersion) {
    const std::string key = Key(name);
    {
        const std::lock_guard lock(_mutex);
        _listings.erase(key);
    }
    ShardLink* link = Link(shard);
    if (link != nullptr && Usable() && link->seats->Remove(key, gameVersion)) return;
    if (link != nullptr) Failed(*link->redis);
    const std::lock_guard lock(_mutex);
    _ended.emplace_back(key, gameVersion);
}

void ClusterDirectory::Renew(cluster::RedisConnection& redis, const bool keysLost) {
    std::vector<std::string> users;
    std::vector<std::pair<std::string, Listing>> listings;
    std::vector<std::pair<std::string, std::string>> ended;
    bool rewrite = false;
    {
        const std::lock_guard lock(_mutex);
        users.reserve(_users.size());
        for (const auto& entry : _users) users.push_back(UserKey(entry.first));
        // Rooms are listed again after Redis lost them, and what changed while it could not be told.
        if (keysLost || _stale) listings.assign(_listings.begin(), _listings.end());
        rewrite = keysLost || _stale;
        ended.swap(_ended);
        _stale = false;
    }
    cluster::SeatBroker seats(redis);
    for (const auto& [key, version] : ended) seats.Remove(key, version);
    for (std::size_t i = 0; i < users.size(); i += kUsersPerRenewal) {
        const std::vector<std::string> batch(users.begin() + static_cast<std::ptrdiff_t>(i),
                                             users.begin() + static_cast<std::ptrdiff_t>(std::min(users.size(), i + kUsersPerRenewal)));
        if (!redis.Script(kRenewUsers, batch, {_node.NodeId(), std::to_string(kUserTtl.count()), rewrite ? "1" : "0"})) return;
    }
    if (!RenewRoomNames(redis)) return;
    for (const auto& [key, listing] : listings) {
        if (!seats.Publish(ToListing(key, listing))) {
            const std::lock_guard lock(_mutex);
            _stale = true;
            return;
        }
    }
}

bool ClusterDirectory::RenewRoomNames(cluster::RedisConnection& redis) {
    cluster::RoomNames names(redis);
    std::vector<std::string> released;
    {
        const std::lock_guard lock(_mutex);
        released.assign(_releasedNames.begin(), _releasedNames.end());
        _releasedNames.clear();
    }
    for (std::size_t i = 0; i < released.size(); ++i) {
        if (names.Release(released[i], _node.NodeId())) continue;
        const std::lock_guard lock(_mutex);
        for (std::size_t j = i; j < released.size(); ++j)
            if (!_names.contains(released[j])) _releasedNames.insert(released[j]);
        return false;
    }
    // Taken after the releases, so a name given back and claimed again meanwhile is claimed again here.
    std::vector<std::string> held;
    {
        const std::lock_guard lock(_mutex);
        held.reserve(_names.size());
        for (const auto& entry : _names) held.push_back(entry.first);
    }
    const auto refused = names.Renew(held, _node.NodeId());
    if (!refused) return false;
    const std::unordered_set<std::string> elsewhere(refused->begin(), refused->end());
    std::vector<std::string> gone;
    {
        const std::lock_guard lock(_mutex);
        for (const auto& name : held) {
            const bool elsewhereToo = elsewhere.contains(name);
            const auto it = _names.find(name);
            if (it == _names.end()) {
                // Its room ended while this renewal ran, so the renewal claimed it again: let go of it.
                if (!elsewhereToo) gone.push_back(name);
                continue;
            }
            if (elsewhereToo == it->second.elsewhereToo) continue;
            it->second.elsewhereToo = elsewhereToo;
            // Both rooms keep their players and their name; new rooms of that name wait until one ends.
            if (elsewhereToo)
                log::Warning("[cluster] room name {:?} was taken on another node too while Redis was away: both rooms keep running, "
                             "and the name is this node's once the other room ends",
                             name);
            else log::Info("[cluster] room name {:?} is this node's alone again", name);
        }
    }
    // A name claimed again on a shard in the meantime is let go of too; the next renewal takes it back.
    for (const auto& name : gone) names.Release(name, _node.NodeId());
    return true;
}

void ClusterDirectory::Withdraw(cluster::RedisConnection& redis) {
    std::vector<std::string> users;
    std::vector<std::string> names;
    std::vector<std::pair<std::string, std::string>> rooms;  // key, version
    {
        const std::lock_guard lock(_mutex);
        for (const auto& entry : _users) users.push_back(entry.first);
        for (const auto& entry : _names) names.push_back(entry.first);
        names.insert(names.end(), _releasedNames.begin(), _releasedNames.end());
        for (const auto& [key, listing] : _listings) rooms.emplace_back(key, listing.figures.gameVersion);
    }
    cluster::SeatBroker seats(redis);
    for (const auto& [key, version] : rooms) seats.Remove(key, version);
    for (const auto& user : users) redis.Script(cluster::kReleaseHeldKey, {UserKey(user)}, {_node.NodeId()});
    cluster::RoomNames roomNames(redis);
    for (const auto& name : names) roomNames.Release(name, _node.NodeId());
}

}  // namespace sa
