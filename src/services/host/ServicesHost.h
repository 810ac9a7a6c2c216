#pragma once
// The game services in one process: the rooms server and the chat server, started and stopped
// together. The server program runs it on its own ports; the game runs it embedded on 127.0.0.1
// with ephemeral ports when no server is configured.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/chat/ChatServer.h"
#include "services/host/ClusterDirectory.h"
#include "services/host/ClusterNode.h"
#include "services/cluster/ChatBus.h"
#include "services/cluster/RedisTickets.h"
#include "services/rooms/NodeDirectory.h"
#include "services/rooms/RoomsServer.h"

namespace sa {

class DeploymentSettings;

struct ServicesHostOptions {
    rooms::RoomsServerOptions rooms;  // defaults: port 5055; the first shard's
    chat::ChatServerOptions chat;     // defaults: port 5056
    // Room shards, each a thread with its own ENet host: the first on rooms.port, the others on
    // shardBasePort, shardBasePort + 1, ... (0: ephemeral ports). They share one node directory.
    int workers = 1;
    std::uint16_t shardBasePort = 0;
    std::vector<int> cpus;  // cpus[i]: the core shard i is pinned to; none given: not pinned
    ClusterOptions cluster;  // a Redis address makes this process one node of a cluster
};

// The shards a node runs when none is configured: one per core, at most kMaxDefaultWorkers.
inline constexpr int kMaxDefaultWorkers = 16;
int DefaultWorkers();

// This node as a member of a cluster.
struct ClusterMetrics {
    std::string nodeId;
    uint64_t liveNodes = 0;       // nodes Redis listed at the last renewal, this one included
    uint64_t clusterPlayers = 0;  // players in rooms over every node
    bool redisReachable = false;
    uint64_t registrations = 0;   // the first, then one after every Redis restart
};

// Both servers' metrics at one moment; rooms sums the shards (players in rooms: node-wide).
struct ServicesMetrics {
    rooms::RoomsServerMetrics rooms;
    chat::ChatServerMetrics chat;
    std::vector<rooms::RoomsServerMetrics> shards;
    std::optional<ClusterMetrics> cluster;  // a node of a cluster only
};

// Reads the deployment settings file: "server.bind_address" (0.0.0.0), "server.workers" (room shards;
// 0: one per core), "rooms.shard_base_port", "rooms.app_id",
// "rooms.accepted_versions" (a list; empty: every version), "rooms.max_peers", the rooms budgets
// ("rooms.max_connections_per_address", "rooms.max_queued_bytes_per_peer", "rooms.hello_timeout_ms",
// "rooms.bytes_in_per_second", "rooms.joins_per_second", "rooms.replay_bytes_per_second",
// "rooms.address_*", "rooms.max_cached_*"), cluster mode ("cluster.redis", "cluster.node_id",
// "cluster.public_address"), and the chat service's "chat.*" settings (its app id
// defaults to the rooms one).
// Without "rooms.app_id" the services run in open local mode: any app id on both, and 127.0.0.1 unless
// "server.bind_address" says otherwise.
ServicesHostOptions ServicesHostOptionsFrom(const DeploymentSettings& settings);

// True when neither service checks app ids.
bool OpenLocalMode(const ServicesHostOptions& options);

class ServicesHost {
public:
    ServicesHost() = default;
    ~ServicesHost();  // stops
    ServicesHost(const ServicesHost&) = delete;
    ServicesHost& operator=(const ServicesHost&) = delete;

    // Starts both servers, or neither (false, with the reason logged).
    bool Start(const ServicesHostOptions& options);
    // Both servers on 127.0.0.1, ephemeral ports, for a single-player game with no server configured.
    bool StartEmbedded(const std::string& appId);
    void Stop();
    bool Running() const;

    std::uint16_t RoomsPort() const { return _shards.empty() ? 0 : _shards.front()->Port(); }
    std::vector<std::uint16_t> ShardPorts() const;
    std::uint16_t ChatPort() const { return _chat.Port(); }
    ServicesMetrics Metrics() const;
    // This process as a node of a cluster; nullptr without "cluster.redis".
    const ClusterNode* Cluster() const { return _cluster.get(); }

private:
    // Every few seconds, once peers have gone, gives their freed memory back to the system.
    void ReturnMemoryLoop();

    bool StartShards(const ServicesHostOptions& options);
    bool ChatTicketValid(const std::string& userId, const std::string& ticket) const;
    bool StartChatCluster();

    std::unique_ptr<ClusterNode> _cluster;  // made before the shards, started once every port is bound
    std::unique_ptr<cluster::ChatBus> _chatBus;        // set on a node of a cluster
    std::unique_ptr<cluster::RedisTickets> _sharedTickets;
    rooms::NodeDirectory* Directory() const;
    int LocalPlayersInRooms() const;

    std::unique_ptr<rooms::InProcessNodeDirectory> _node;        // a node on its own
    std::unique_ptr<ClusterDirectory> _clusterDirectory;         // or one of a cluster
    std::vector<std::unique_ptr<rooms::RoomsServer>> _shards;
    chat::ChatServer _chat;
    std::thread _memory;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
};

// The metrics in Prometheus' text exposition format.
std::string PrometheusText(const ServicesMetrics& metrics);

}  // namespace sa
