#pragma once
// Room names across the cluster, as Redis holds them: a name is one room's on one node, claimed when
// the room is created and given back when it ends. A claim lasts while its node renews it and the
// node's own key lives, so the names of a node that dies are free again within its time to live.
// Claims and releases are Lua scripts, so two nodes never both take a free name, and a node lets go
// only of a name it still holds.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "services/cluster/RedisConnection.h"

namespace sa::cluster {

enum class NameClaim { Taken, HeldElsewhere /* by another live node */, Unreachable };

class RoomNames {
public:
    RoomNames(RedisConnection& redis, std::chrono::milliseconds ttl = std::chrono::milliseconds(10000));

    // Takes the name for the node, or renews it when the node holds it already.
    NameClaim Claim(const std::string& name, const std::string& node);
    // Gives the name back if the node still holds it; false when Redis cannot be reached.
    bool Release(const std::string& name, const std::string& node);
    // Claims or renews every name for the node; the ones another live node holds, or nullopt when
    // Redis cannot be reached.
    std::optional<std::vector<std::string>> Renew(const std::vector<std::string>& names, const std::string& node);

private:
    RedisConnection& _redis;
    std::chrono::milliseconds _ttl;
};

}  // namespace sa::cluster
