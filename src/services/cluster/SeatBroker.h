#pragma once
// Rooms across the cluster, as Redis lists them: every room lives on one node; any node can find a
// client the oldest open room of its game version with space and hold a seat there for a few
// seconds. The seat is a token the client presents to the room's node: single-use, bound to the
// user id, and gone when it expires. Reservation and claim are Lua scripts, so two nodes never hand
// out the same last place.
#include <chrono>
#include <optional>
#include <string>

#include "services/cluster/RedisConnection.h"

namespace sa::cluster {

struct RoomListing {
    std::string name;
    std::string gameVersion;
    std::string node;  // the node that holds the room
    int maxPlayers = 0;
    int players = 0;
    bool open = true;
    bool visible = true;
    std::string address;  // HOST:PORT of the shard that holds it
};

struct Seat {
    std::string room;
    std::string node;
    std::string token;
    std::string address;  // the room's shard
};

enum class ClaimResult { Granted, Unknown /* never issued, used or expired */, WrongUser, WrongRoom, Unreachable };

// What a node learns when a client presents a seat token: the room it was reserved in, or "" for
// a seat in a room the node is to create (no room had space anywhere, and this node was the least
// loaded).
struct ClaimedSeat {
    ClaimResult result = ClaimResult::Unknown;
    std::string room;
};

class SeatBroker {
public:
    SeatBroker(RedisConnection& redis, std::chrono::milliseconds seatTtl = std::chrono::milliseconds(5000));

    // Lists a room (the first publish fixes its place in the join order) or updates its figures.
    bool Publish(const RoomListing& room);
    bool Remove(const std::string& name, const std::string& gameVersion);
    // A seat in the oldest open, visible room of the version with space on a live node; nullopt when
    // none has space (or Redis cannot be reached: Reachable() tells).
    std::optional<Seat> Reserve(const std::string& gameVersion, const std::string& userId);
    ClaimResult Claim(const std::string& token, const std::string& userId, const std::string& room);
    // A seat for a room the node is to create for this user; the token, or empty when Redis cannot
    // be reached.
    std::string ReserveNew(const std::string& userId, const std::string& node);
    // Claims a seat whatever its room, as the node it was reserved on (WrongRoom: another node's).
    ClaimedSeat ClaimOnNode(const std::string& token, const std::string& userId, const std::string& node);
    bool Reachable() const { return _redis.Connected(); }

private:
    RedisConnection& _redis;
    std::chrono::milliseconds _seatTtl;
};

// 128 random bits as hex, from the strong random source; empty if it fails.
std::string NewSeatToken();

}  // namespace sa::cluster
