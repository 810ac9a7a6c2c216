#pragma once
// The nodes of a cluster as Redis knows them: each node announces its addresses and load with a
// short time to live and renews it; a node that stops renewing (killed, cut off) drops out of the
// list by itself. Times are the Redis server's own, so nodes' clocks need not agree.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "services/cluster/RedisConnection.h"

namespace sa::cluster {

struct NodeInfo {
    std::string id;
    std::string roomsAddress;  // HOST:PORT a client connects to
    std::string chatAddress;
    int players = 0;           // load: players in this node's rooms
    int shards = 1;

    bool operator==(const NodeInfo&) const = default;
};

// The key that says a node is alive: written with the node's time to live on every announcement,
// gone once it stops renewing. Scripts that must tell whether a stored node id is alive check it.
inline constexpr const char* kNodeKeyPrefix = "sa:node:";
inline std::string NodeKey(const std::string& id) { return kNodeKeyPrefix + id; }

// A key that one node holds while it lives (a user id, a room name). Claim: KEYS[1] the key; ARGV: node,
// ttl ms, kNodeKeyPrefix; 1 taken (or renewed), 0 held by another node that is alive. The holder's node
// key comes from the stored id, so it cannot be named in KEYS: both must be on one Redis.
inline constexpr const char* kClaimHeldKey = R"(
local holder = redis.call('GET', KEYS[1])
if holder and holder ~= ARGV[1] and redis.call('EXISTS', ARGV[3] .. holder) == 1 then return 0 end
redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])
return 1
)";
// KEYS[1] the key; ARGV: node. Only the holder lets go.
inline constexpr const char* kReleaseHeldKey = R"(
if redis.call('GET', KEYS[1]) == ARGV[1] then redis.call('DEL', KEYS[1]) end
return 1
)";

class NodeRegistry {
public:
    NodeRegistry(RedisConnection& redis, std::chrono::milliseconds ttl = std::chrono::milliseconds(3000));

    // Announces or renews the node; false when Redis cannot be reached.
    bool Announce(const NodeInfo& node);
    // Takes the node out at once (a clean stop).
    bool Withdraw(const std::string& id);
    // The nodes alive now; nullopt when Redis cannot be reached.
    std::optional<std::vector<NodeInfo>> Nodes();
    // Players in rooms over every live node; a node that died stops counting within its time to live.
    std::optional<int> PlayersInRooms();
    // The live node with the fewest players, for a new room.
    std::optional<NodeInfo> LeastLoaded();

private:
    RedisConnection& _redis;
    std::chrono::milliseconds _ttl;
};

}  // namespace sa::cluster
