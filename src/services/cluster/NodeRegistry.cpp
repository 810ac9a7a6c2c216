#include "NodeRegistry.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace sa::cluster {

namespace {

constexpr const char* kNodes = "sa:nodes";  // sorted set: node id by expiry (server milliseconds)

// KEYS[1] nodes set, KEYS[2] node key; ARGV[1] id, ARGV[2] json, ARGV[3] ttl ms.
constexpr const char* kAnnounce = R"(
local t = redis.call('TIME')
local now = t[1] * 1000 + math.floor(t[2] / 1000)
redis.call('SET', KEYS[2], ARGV[2], 'PX', ARGV[3])
redis.call('ZADD', KEYS[1], now + tonumber(ARGV[3]), ARGV[1])
return 1
)";

// KEYS[1] nodes set; ARGV[1] node key prefix. Returns the json of every live node. The node keys come
// from the ids in the set, so they cannot be named in KEYS: this one needs all keys on one Redis.
constexpr const char* kList = R"(
local t = redis.call('TIME')
local now = t[1] * 1000 + math.floor(t[2] / 1000)
redis.call('ZREMRANGEBYSCORE', KEYS[1], '-inf', now)
local ids = redis.call('ZRANGE', KEYS[1], 0, -1)
local out = {}
for _, id in ipairs(ids) do
  local v = redis.call('GET', ARGV[1] .. id)
  if v then table.insert(out, v) end
end
return out
)";

}  // namespace

NodeRegistry::NodeRegistry(RedisConnection& redis, std::chrono::milliseconds ttl) : _redis(redis), _ttl(ttl) {}

bool NodeRegistry::Announce(const NodeInfo& node) {
    const nlohmann::json j{{"id", node.id},           {"rooms", node.roomsAddress}, {"chat", node.chatAddress},
                           {"players", node.players}, {"shards", node.shards}};
    const auto r = _redis.Script(kAnnounce, {kNodes, NodeKey(node.id)}, {node.id, j.dump(), std::to_string(_ttl.count())});
    return r && !r->IsError();
}

bool NodeRegistry::Withdraw(const std::string& id) {
    const auto a = _redis.Command({"ZREM", kNodes, id});
    const auto b = _redis.Command({"DEL", NodeKey(id)});
    return a && b && !a->IsError() && !b->IsError();
}

std::optional<std::vector<NodeInfo>> NodeRegistry::Nodes() {
    const auto r = _redis.Script(kList, {kNodes}, {kNodeKeyPrefix});
    if (!r || !r->Array()) return std::nullopt;
    std::vector<NodeInfo> nodes;
    for (const auto& item : *r->Array()) {
        if (!item.Text()) continue;
        const auto j = nlohmann::json::parse(*item.Text(), nullptr, false);
        if (!j.is_object()) continue;
        NodeInfo n;
        n.id = j.value("id", "");
        n.roomsAddress = j.value("rooms", "");
        n.chatAddress = j.value("chat", "");
        n.players = j.value("players", 0);
        n.shards = j.value("shards", 1);
        if (!n.id.empty()) nodes.push_back(std::move(n));
    }
    return nodes;
}

std::optional<int> NodeRegistry::PlayersInRooms() {
    const auto nodes = Nodes();
    if (!nodes) return std::nullopt;
    int sum = 0;
    for (const auto& n : *nodes) sum += n.players;
    return sum;
}

std::optional<NodeInfo> NodeRegistry::LeastLoaded() {
    auto nodes = Nodes();
    if (!nodes || nodes->empty()) return std::nullopt;
    return *std::min_element(nodes->begin(), nodes->end(), [](const NodeInfo& a, const NodeInfo& b) {
        const double la = double(a.players) / std::max(1, a.shards), lb = double(b.players) / std::max(1, b.shards);
        return la != lb ? la < lb : a.id < b.id;
    });
}

}  // namespace sa::cluster
