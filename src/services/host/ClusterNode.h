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

    // As of the last renewal.
    bool RedisReachable() const { return _reachable.load(); }
    int LiveNodes() const { return _liveNodes.load(); }
    int ClusterPlayers() const { return _clusterPlayers.load(); }
    std::uint64_t Registrations() const { return _registrations.load(); }
    // Called on the announcing thread after every renewal that found Redis back after it was lost
    // (or restarted: its keys gone), so what the node keeps there can be written again.
    void OnRedisBack(std::function<void()> callback);

private:
    void Loop();
    bool Renew(cluster::RedisConnection& redis);

    std::string _id;
    std::string _publicHost;
    cluster::RedisEndpoint _endpoint;
    ClusterOptions _options;
    NodeAddresses _addresses;
    std::function<int()> _localPlayers;
    std::function<void()> _onRedisBack;

    std::atomic<bool> _reachable{false};
    std::atomic<int> _liveNodes{0};
    std::atomic<int> _clusterPlayers{0};
    std::atomic<std::uint64_t> _registrations{0};

    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
};

// "HOST" of "HOST:PORT" or of a bare host.
std::string HostOf(const std::string& address);

}  // namespace sa
