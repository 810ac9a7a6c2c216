/*
 * Keeps this node announced in Redis from one background thread, and gives the rest of the process
 * the node's id, public addresses and Redis connections. Configure comes before Start, since the
 * thread connects to the endpoint and uses the intervals stored there. Loop then renews on a
 * connection of its own, at each interval or sooner when RenewSoon wakes it, and each renewal
 * updates the reachability and cluster totals before handing the connection to the keeper. Stop
 * ends the loop, and the same thread takes the node's entries back out before it exits.
 */
#include "services/host/ClusterNode.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "core/Log.h"
#include "services/cluster/NodeRegistry.h"
#include "services/cluster/SeatBroker.h"

namespace sa {

std::string HostOf(const std::string& address) {
    const auto colon = address.rfind(':');
    return colon == std::string::npos ? address : address.substr(0, colon);
}

ClusterNode::~ClusterNode() { Stop(); }

bool ClusterNode::Configure(const ClusterOptions& options, const std::string& bindAddress, std::string* error) {
    const auto endpoint = cluster::ParseRedisEndpoint(options.redis);
    if (!endpoint) {
        if (error) *error = fmt::format("cluster.redis \"{}\" is not HOST:PORT", options.redis);
        return false;
    }
    _options = options;
    _endpoint = *endpoint;
    _endpoint.timeout = options.redisTimeout;
    // A generated name is random, so two nodes started from one file never share one.
    _id = options.nodeId.empty() ? "node-" + cluster::NewSeatToken().substr(0, 12) : options.nodeId;
    // NewSeatToken returns an empty string when the random source fails, which leaves just the
    // prefix.
    if (_id == "node-") {
        if (error) *error = "cannot generate a node id";
        return false;
    }
    // The id names keys, metrics labels and log lines: plain names only.
    const bool plain = _id.size() <= 64 && std::all_of(_id.begin(), _id.end(), [](const char c) {
        // The cast matters: isalnum is undefined for the negative values a plain char can have.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
    });
    if (!plain) {
        if (error) *error = "cluster.node_id may hold only letters, digits, '-', '_' and '.', at most 64";
        return false;
    }
    // A node bound to every interface cannot tell clients "0.0.0.0": the host name is the next best.
    _publicHost = options.publicAddress.empty() ? bindAddress : options.publicAddress;
    if (_publicHost.empty() || _publicHost == "0.0.0.0") {
        _publicHost = "127.0.0.1";
        log::Warning("[cluster] no cluster.public_address: node {} tells clients 127.0.0.1, reachable from this machine only", _id);
    }
    return true;
}

std::string ClusterNode::ShardAddress(const int shard) const {
    const auto i = static_cast<std::size_t>(shard);
    // A shard without a port, or a negative one (huge after the cast), gets port 0, which
    // ClusterDirectory's PortOf treats as no address.
    const std::uint16_t port = i < _addresses.shardPorts.size() ? _addresses.shardPorts[i] : 0;
    return fmt::format("{}:{}", _publicHost, port);
}

std::string ClusterNode::ChatAddress() const { return fmt::format("{}:{}", _publicHost, _addresses.chatPort); }

std::unique_ptr<cluster::RedisConnection> ClusterNode::NewConnection() const {
    return std::make_unique<cluster::RedisConnection>(_endpoint);
}

void ClusterNode::Start(const NodeAddresses& addresses, std::function<int()> localPlayers) {
    if (_thread.joinable()) return;
    _addresses = addresses;
    _localPlayers = std::move(localPlayers);
    // Reset for a start after an earlier Stop; left true, the loop would end after one renewal.
    _stopping = false;
    _thread = std::thread([this] { Loop(); });
    log::Info("[cluster] node {} on Redis {}:{}, rooms at {}", _id, _endpoint.host, _endpoint.port, ShardAddress(0));
}

void ClusterNode::Stop() {
    if (!_thread.joinable()) return;
    {
        // Set under the lock so the change cannot slip between the loop's check of the flag and
        // its sleep, which would lose the wake-up.
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
}

void ClusterNode::RenewSoon() {
    {
        const std::lock_guard lock(_mutex);
        _renewSoon = true;
    }
    _wake.notify_all();
}

void ClusterNode::Loop() {
    const auto redis = NewConnection();
    std::unique_lock lock(_mutex);
    do {
        // Redis calls run unlocked, so Stop and RenewSoon never wait on the network just to set
        // their flags.
        lock.unlock();
        const bool now = Renew(*redis);
        if (now != _loggedReachable) {
            _loggedReachable = now;
            if (now) log::Info("[cluster] Redis {}:{} reachable: node {} announced", _endpoint.host, _endpoint.port, _id);
            else
                log::Warning("[cluster] Redis {}:{} unreachable ({}): rooms here keep running, joins across nodes are refused",
                             _endpoint.host, _endpoint.port, redis->LastError());
        }
        lock.lock();
        // A RenewSoon that came during the renewal is still set here, so the wait returns at once
        // and another round runs.
        _wake.wait_for(lock, _options.renewEvery, [this] { return _stopping || _renewSoon; });
        _renewSoon = false;
    } while (!_stopping);
    lock.unlock();
    // No renewal can follow on this thread, so nothing withdrawn here is written back by it.
    if (_keeper) _keeper->Withdraw(*redis);
    cluster::NodeRegistry(*redis, _options.ttl).Withdraw(_id);
}

bool ClusterNode::Renew(cluster::RedisConnection& redis) {
    cluster::NodeRegistry registry(redis, _options.ttl);
    // Our own key gone while we kept renewing: Redis restarted (or lost it), so what this node keeps
    // there is written again.
    // A connection that was up but fails at once was lost meanwhile (a Redis restart): once more, anew.
    const bool wasUp = redis.Connected();
    // Asked before Announce, so the answer is about the key as earlier renewals left it.
    auto known = redis.Command({"EXISTS", cluster::NodeKey(_id)});
    if (!known && wasUp) known = redis.Command({"EXISTS", cluster::NodeKey(_id)});
    const bool lost = !known || !known->Integer() || *known->Integer() == 0;
    const int localPlayers = _localPlayers ? _localPlayers() : 0;
    const cluster::NodeInfo info{_id, ShardAddress(0), ChatAddress(), localPlayers, static_cast<int>(_addresses.shardPorts.size())};
    const bool announced = known && registry.Announce(info);
    const auto nodes = announced ? registry.Nodes() : std::nullopt;
    _reachable = nodes.has_value();
    // A failed round keeps the last totals and skips the keeper, whose pending changes wait for a
    // round that gets through.
    if (!nodes) return false;
    int players = 0;
    for (const auto& n : *nodes) players += n.players;
    _liveNodes = static_cast<int>(nodes->size());
    _announcedPlayers = localPlayers;
    _clusterPlayers = players;
    if (lost) ++_registrations;
    // With lost set, ClusterDirectory writes missing user keys again and publishes all its rooms,
    // not just after a missed update.
    if (_keeper) _keeper->Renew(redis, lost);
    return redis.Connected();
}

}  // namespace sa
