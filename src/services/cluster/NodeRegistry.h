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
