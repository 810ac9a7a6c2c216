#pragma once
// This process as one node of a cluster that shares rooms through Redis: its name, the Redis it
// talks to, and a thread of its own that announces the node (addresses, shards, load) about every
// second with a short time to live, so a node that dies drops out by itself. The thread also reads
// the service-wide figures (live nodes, players in rooms over every node) and notices when Redis is
// unreachable and when it is back, logging each change once. Without a Redis address there is no
// cluster node at all: the services run exactly as a single process.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/cluster/RedisConnection.h"

namespace sa {

struct ClusterOptions {
    std::string redis;          // "HOST:PORT"; empty: no cluster
    std::string nodeId;         // empty: generated at start
    std::string publicAddress;  // host clients use to reach this node; empty: the services' bind address
    std::chrono::milliseconds renewEvery{1000};
    std::chrono::milliseconds ttl{3000};
    // Every Redis call of a node waits at most this long, so a dead Redis never holds a shard up for long.
    std::chrono::milliseconds redisTimeout{150};

    bool Enabled() const { return !redis.empty(); }
};

// Where this node's services listen, told once they are bound.
struct NodeAddresses {
    std::vector<std::uint16_t> shardPorts;
    std::uint16_t chatPort = 0;
};

// What a node keeps in Redis besides its announcement (rooms, user ids), renewed on the
// announcing thread with that thread's connection.
class ClusterKeeper {
public:
    virtual ~ClusterKeeper() = default;
    // After every renewal that reached Redis; keysLost: Redis restarted (or lost this node's keys),
    // so everything is written again.
    virtual void Renew(cluster::RedisConnection& redis, bool keysLost) = 0;
    // A clean stop: everything taken out.
    virtual void Withdraw(cluster::RedisConnection& redis) = 0;
};

class ClusterNode {
public:
    // Reads the options; false (with the reason) when the Redis address is not HOST:PORT.
    bool Configure(const ClusterOptions& options, const std::string& bindAddress, std::string* error);
    ~ClusterNode();  // stops

    // Starts the announcing thread. localPlayers: players in this node's rooms now (called on that thread).
    void Start(const NodeAddresses& addresses, std::function<int()> localPlayers);
    // Takes the node out of the directory at once, then stops the thread.
    void Stop();

    const std::string& NodeId() const { return _id; }
    const cluster::RedisEndpoint& Redis() const { return _endpoint; }
    // HOST the node's clients reach it at, and HOST:PORT of each shard and of chat.
    const std::string& PublicHost() const { return _publicHost; }
    std::string ShardAddress(int shard) const;
    std::string ChatAddress() const;
    // A connection of its own for a thread that talks to Redis (hiredis contexts are not thread-safe).
    std::unique_ptr<cluster::RedisConnection> NewConnection() const;

    // As of the last renewal. A shard whose own call failed marks Redis unreachable at once, so
    // the other shards stop waiting on it until a renewal gets through again.
    bool RedisReachable() const { return _reachable.load(); }
    void MarkUnreachable() { _reachable = false; }
    int LiveNodes() const { return _liveNodes.load(); }
    // Players in rooms over every live node, this node's own figure taken as it is now.
    int ClusterPlayers(int localPlayersNow) const { return _clusterPlayers.load() - _announcedPlayers.load() + localPlayersNow; }
    // Times the node (re-)registered: the first start, then after every Redis restart.
    std::uint64_t Registrations() const { return _registrations.load(); }
    // Set before Start.
    void SetKeeper(ClusterKeeper* keeper) { _keeper = keeper; }
    // Renews now rather than at the next beat: another connection found Redis back after a loss,
    // and until this node is announced again its users look offline. Any thread.
    void RenewSoon();

private:
    void Loop();
    bool Renew(cluster::RedisConnection& redis);

    std::string _id;
    std::string _publicHost;
    cluster::RedisEndpoint _endpoint;
    ClusterOptions _options;
    NodeAddresses _addresses;
    std::function<int()> _localPlayers;
    ClusterKeeper* _keeper = nullptr;
    bool _loggedReachable = false;

    std::atomic<bool> _reachable{false};
    std::atomic<int> _liveNodes{0};
    std::atomic<int> _clusterPlayers{0};
    std::atomic<int> _announcedPlayers{0};
    std::atomic<std::uint64_t> _registrations{0};

    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    bool _renewSoon = false;
};

// "HOST" of "HOST:PORT" or of a bare host.
std::string HostOf(const std::string& address);

}  // namespace sa
