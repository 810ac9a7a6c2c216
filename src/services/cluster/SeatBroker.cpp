#include "SeatBroker.h"

#include <openssl/rand.h>

#include "services/cluster/NodeRegistry.h"

namespace sa::cluster {

namespace {

std::string OpenKey(const std::string& version) { return "sa:open:" + version; }
constexpr const char* kRoomPrefix = "sa:room:";
constexpr const char* kSeatsPrefix = "sa:seats:";
constexpr const char* kRoomCounter = "sa:roomseq";

std::string RoomKey(const std::string& name) { return kRoomPrefix + name; }
std::string SeatsKey(const std::string& name) { return kSeatsPrefix + name; }
std::string SeatKey(const std::string& token) { return "sa:seat:" + token; }

// KEYS[1] open set, KEYS[2] room hash, KEYS[3] room counter; ARGV: name, version, node, max, players,
// open, visible, address.
constexpr const char* kPublish = R"(
if redis.call('EXISTS', KEYS[2]) == 0 then
  redis.call('HSET', KEYS[2], 'seq', redis.call('INCR', KEYS[3]))
end
redis.call('HSET', KEYS[2], 'version', ARGV[2], 'node', ARGV[3], 'max', ARGV[4], 'players', ARGV[5],
           'open', ARGV[6], 'visible', ARGV[7], 'address', ARGV[8])
if ARGV[6] == '1' and ARGV[7] == '1' then
  redis.call('ZADD', KEYS[1], redis.call('HGET', KEYS[2], 'seq'), ARGV[1])
else
  redis.call('ZREM', KEYS[1], ARGV[1])
end
return 1
)";

// KEYS[1] open set, KEYS[2] the new seat; ARGV: user, token, seat ttl ms, then the key prefixes of
// nodes, rooms and seats. Returns {room, node, address} or nil. Each room's hash, its seats and its
// node's key come from the names in the open set, so they cannot be named in KEYS: this script needs
// all keys on one Redis.
constexpr const char* kReserve = R"(
local t = redis.call('TIME')
local now = t[1] * 1000 + math.floor(t[2] / 1000)
local names = redis.call('ZRANGE', KEYS[1], 0, -1)
for _, name in ipairs(names) do
  local room = ARGV[5] .. name
  local node = redis.call('HGET', room, 'node')
  if not node or redis.call('EXISTS', ARGV[4] .. node) == 0 then
    -- the room's node is gone: so is the room
    redis.call('ZREM', KEYS[1], name)
    redis.call('DEL', room, ARGV[6] .. name)
  else
    local seats = ARGV[6] .. name
    redis.call('ZREMRANGEBYSCORE', seats, '-inf', now)
    local taken = tonumber(redis.call('HGET', room, 'players')) + redis.call('ZCARD', seats)
    if taken < tonumber(redis.call('HGET', room, 'max')) then
      redis.call('ZADD', seats, now + tonumber(ARGV[3]), ARGV[2])
      redis.call('PEXPIRE', seats, tonumber(ARGV[3]) * 2)
      redis.call('HSET', KEYS[2], 'user', ARGV[1], 'room', name, 'node', node)
      redis.call('PEXPIRE', KEYS[2], ARGV[3])
      return {name, node, redis.call('HGET', room, 'address') or ''}
    end
  end
end
return false
)";

// KEYS[1] seat hash, KEYS[2] the room's seats; ARGV: token, user, room. 1 granted, 0 unknown, -1 wrong
// user, -2 wrong room (so the seats touched are always the named room's).
constexpr const char* kClaim = R"(
local seat = redis.call('HMGET', KEYS[1], 'user', 'room')
if not seat[1] then return 0 end
if seat[1] ~= ARGV[2] then return -1 end
if seat[2] ~= ARGV[3] then return -2 end
redis.call('DEL', KEYS[1])
redis.call('ZREM', KEYS[2], ARGV[1])
return 1
)";

// KEYS[1] seat hash; ARGV: user, node, seat ttl ms. A seat with no room yet.
constexpr const char* kReserveNew = R"(
redis.call('HSET', KEYS[1], 'user', ARGV[1], 'room', '', 'node', ARGV[2])
redis.call('PEXPIRE', KEYS[1], ARGV[3])
return 1
)";

// KEYS[1] seat hash; ARGV: token, user, node, seats key prefix. {1, room} granted, {0} unknown, {-1}
// wrong user, {-2} another node's. The room's seats come from the room stored in the seat, so they
// cannot be named in KEYS: this script needs all keys on one Redis.
constexpr const char* kClaimOnNode = R"(
local seat = redis.call('HMGET', KEYS[1], 'user', 'room', 'node')
if not seat[1] then return {0} end
if seat[1] ~= ARGV[2] then return {-1} end
if seat[3] ~= ARGV[3] then return {-2} end
redis.call('DEL', KEYS[1])
if seat[2] ~= '' then redis.call('ZREM', ARGV[4] .. seat[2], ARGV[1]) end
return {1, seat[2]}
)";

}  // namespace

std::string NewSeatToken() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    return token;
}

SeatBroker::SeatBroker(RedisConnection& redis, std::chrono::milliseconds seatTtl) : _redis(redis), _seatTtl(seatTtl) {}

bool SeatBroker::Publish(const RoomListing& room) {
    const auto r = _redis.Script(kPublish, {OpenKey(room.gameVersion), RoomKey(room.name), kRoomCounter},
                                 {room.name, room.gameVersion, room.node, std::to_string(room.maxPlayers),
                                  std::to_string(room.players), room.open ? "1" : "0", room.visible ? "1" : "0", room.address});
    return r && !r->IsError();
}

bool SeatBroker::Remove(const std::string& name, const std::string& gameVersion) {
    const auto a = _redis.Command({"ZREM", OpenKey(gameVersion), name});
    const auto b = _redis.Command({"DEL", RoomKey(name), SeatsKey(name)});
    return a && b && !a->IsError() && !b->IsError();
}

std::optional<Seat> SeatBroker::Reserve(const std::string& gameVersion, const std::string& userId) {
    std::string token = NewSeatToken();
    if (token.empty()) return std::nullopt;
    const auto r = _redis.Script(kReserve, {OpenKey(gameVersion), SeatKey(token)},
                                 {userId, token, std::to_string(_seatTtl.count()), kNodeKeyPrefix, kRoomPrefix, kSeatsPrefix});
    if (!r || !r->Array() || r->Array()->size() != 3) return std::nullopt;
    const auto& items = *r->Array();
    if (!items[0].Text() || !items[1].Text() || !items[2].Text()) return std::nullopt;
    return Seat{*items[0].Text(), *items[1].Text(), std::move(token), *items[2].Text()};
}

ClaimResult SeatBroker::Claim(const std::string& token, const std::string& userId, const std::string& room) {
    const auto r = _redis.Script(kClaim, {SeatKey(token), SeatsKey(room)}, {token, userId, room});
    if (!r) return ClaimResult::Unreachable;
    const auto* v = r->Integer();
    if (!v) return ClaimResult::Unreachable;
    switch (*v) {
        case 1: return ClaimResult::Granted;
        case -1: return ClaimResult::WrongUser;
        case -2: return ClaimResult::WrongRoom;
        default: return ClaimResult::Unknown;
    }
}

std::string SeatBroker::ReserveNew(const std::string& userId, const std::string& node) {
    std::string token = NewSeatToken();
    if (token.empty()) return {};
    const auto r = _redis.Script(kReserveNew, {SeatKey(token)}, {userId, node, std::to_string(_seatTtl.count())});
    return r && !r->IsError() ? token : std::string();
}

ClaimedSeat SeatBroker::ClaimOnNode(const std::string& token, const std::string& userId, const std::string& node) {
    const auto r = _redis.Script(kClaimOnNode, {SeatKey(token)}, {token, userId, node, kSeatsPrefix});
    if (!r || !r->Array() || r->Array()->empty() || !(*r->Array())[0].Integer()) return {ClaimResult::Unreachable, {}};
    const auto& items = *r->Array();
    switch (*items[0].Integer()) {
        case 1: return {ClaimResult::Granted, items.size() > 1 && items[1].Text() ? *items[1].Text() : std::string()};
        case -1: return {ClaimResult::WrongUser, {}};
        case -2: return {ClaimResult::WrongRoom, {}};
        default: return {ClaimResult::Unknown, {}};
    }
}

}  // namespace sa::cluster
