#pragma once
// The node directory of a node in a cluster: what the shards of this process share stays in
// memory (InProcessNodeDirectory), and what the cluster shares goes through Redis: a join takes the
// oldest open room of its version with space on any node (a seat reserved there, the client sent
// with its token), a node's rooms are listed with their figures, a user id is live on one node at a
// time, a room's name is one room's over every node, and players in rooms are summed over the
// nodes. Each shard talks to Redis on a connection of its own; the announcing thread renews users
// and room names and, after a Redis restart, lists the rooms again.
// With Redis unreachable every call stays inside this node: its rooms keep running, joins and
// creates here still work (their names checked on this node only, and claimed in Redis once it is
// back), and seats on other nodes are refused with a reason.
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "services/cluster/NodeRegistry.h"
#include "services/cluster/RoomNames.h"
#include "services/cluster/SeatBroker.h"
#include "services/host/ClusterNode.h"
#include "services/rooms/NodeDirectory.h"

namespace sa {

class ClusterDirectory final : public rooms::NodeDirectory, public ClusterKeeper {
public:
    ClusterDirectory(ClusterNode& node, int shards);
    void SetPort(int shard, uint16_t port) { _local.SetPort(shard, port); }

    bool ClaimUser(const std::string& userId, uint64_t owner) override;
    void ReleaseUser(const std::string& userId, uint64_t owner) override;
    bool ClaimRoomName(const std::string& name, int shard) override;
    void ReleaseRoomName(const std::string& name, int shard) override;
    void SetOpen(int shard, const std::string& gameVersion, int freeSeats) override { _local.SetOpen(shard, gameVersion, freeSeats); }
    std::optional<uint16_t> OpenElsewhere(int except, const std::string& gameVersion) const override {
        return _local.OpenElsewhere(except, gameVersion);
    }
    void SetPlayers(int shard, int playersInRooms) override { _local.SetPlayers(shard, playersInRooms); }
    int PlayersInRooms() const override;
    int LocalPlayersInRooms() const { return _local.PlayersInRooms(); }
    void HandedOver(const std::string& userId, uint16_t port, int64_t nowMs) override { _local.HandedOver(userId, port, nowMs); }
    bool TakeHandedOver(const std::string& userId, int64_t nowMs) override { return _local.TakeHandedOver(userId, nowMs); }
    rooms::Placement PlaceJoin(int shard, const std::string& gameVersion, const std::string& userId, bool openHere) override;
    rooms::SeatClaim ClaimSeat(int shard, const std::string& token, const std::string& userId) override;
    void RoomChanged(int shard, const rooms::RoomFigures& room) override;
    void RoomEnded(int shard, const std::string& name, const std::string& gameVersion) override;

    void Renew(cluster::RedisConnection& redis, bool keysLost) override;
    void Withdraw(cluster::RedisConnection& redis) override;

private:
    // One shard's own way to Redis.
    struct ShardLink {
        std::unique_ptr<cluster::RedisConnection> redis;
        std::unique_ptr<cluster::SeatBroker> seats;
        std::unique_ptr<cluster::NodeRegistry> nodes;
        std::unique_ptr<cluster::RoomNames> names;
    };
    struct Listing {
        int shard = 0;
        rooms::RoomFigures figures;
    };

    ShardLink* Link(int shard);
    // Whether a Redis call may be made now; a failed one marks Redis unreachable for every shard.
    bool Usable() const { return _node.RedisReachable(); }
    void Failed(const cluster::RedisConnection& redis);
    rooms::Placement SeatPlacement(int shard, ShardLink& link, const cluster::Seat& seat, const std::string& gameVersion,
                                   const std::string& userId);
    rooms::Placement NewRoomPlacement(int shard, ShardLink& link, const std::string& gameVersion, const std::string& userId,
                                      bool openHere);
    cluster::RoomListing ToListing(const std::string& key, const Listing& listing) const;
    // A room's name in Redis: the node's id first, so rooms of two nodes never share one.
    std::string Key(const std::string& room) const { return _node.NodeId() + "/" + room; }
    // The room's name here, or empty when the key is not this node's.
    std::string LocalName(const std::string& key) const;
    // Every name this node's rooms hold, claimed (or renewed) in Redis; false when it could not be reached.
    bool RenewRoomNames(cluster::RedisConnection& redis);

    ClusterNode& _node;
    rooms::InProcessNodeDirectory _local;
    std::vector<ShardLink> _links;
    mutable std::mutex _mutex;
    std::unordered_map<std::string, Listing> _listings;   // by key
    std::unordered_map<std::string, uint64_t> _users;     // user id -> owner, as claimed in Redis
    struct NameHeld {
        int shard = 0;
        bool elsewhereToo = false;  // claimed on another node as well while Redis was away
    };
    std::unordered_map<std::string, NameHeld> _names;     // room names of this node's rooms
    std::unordered_set<std::string> _releasedNames;       // given back while Redis was away
    bool _stale = false;                                   // a listing Redis could not be told of
    std::vector<std::pair<std::string, std::string>> _ended;  // rooms gone while Redis was away: key, version
};

}  // namespace sa
