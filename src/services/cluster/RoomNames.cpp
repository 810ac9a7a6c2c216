/*
 * Keeps each room name as an expiring Redis key whose value is the id of the node holding it.
 * Claim() and Renew() write the key when it is free, already the node's own, or left by a node
 * whose own key is gone; Release() deletes it only while the stored id still matches.
 */
#include "services/cluster/RoomNames.h"

#include <algorithm>

#include "services/cluster/NodeRegistry.h"

namespace sa::cluster {

namespace {

constexpr std::size_t kNamesPerRenewal = 500;  // keys per script call

std::string NameKey(const std::string& name) { return "sa:name:" + name; }

// KEYS: name keys; ARGV as kClaimHeldKey. Each one claimed as kClaimHeldKey does; returns the (1-based) positions of
// the keys another live node holds.
constexpr const char* kRenew = R"(
local refused = {}
for i, k in ipairs(KEYS) do
  local holder = redis.call('GET', k)
  if holder and holder ~= ARGV[1] and redis.call('EXISTS', ARGV[3] .. holder) == 1 then
    refused[#refused + 1] = i
  else
    redis.call('SET', k, ARGV[1], 'PX', ARGV[2])
  end
end
return refused
)";

}  // namespace

RoomNames::RoomNames(RedisConnection& redis, const std::chrono::milliseconds ttl) : _redis(redis), _ttl(ttl) {}

NameClaim RoomNames::Claim(const std::string& name, const std::string& node) {
    const auto r = _redis.Script(kClaimHeldKey, {NameKey(name)}, {node, std::to_string(_ttl.count()), kNodeKeyPrefix});
    // A script error ends up here too, as it carries no integer.
    if (!r || !r->Integer()) return NameClaim::Unreachable;
    return *r->Integer() == 1 ? NameClaim::Taken : NameClaim::HeldElsewhere;
}

bool RoomNames::Release(const std::string& name, const std::string& node) {
    const auto r = _redis.Script(kReleaseHeldKey, {NameKey(name)}, {node});
    return r && !r->IsError();
}

std::optional<std::vector<std::string>> RoomNames::Renew(const std::vector<std::string>& names, const std::string& node) {
    std::vector<std::string> refused;
    // 1200 names go out as 0-499, 500-999 and 1000-1199. Each batch is atomic, the whole list is
    // not; an empty list never asks Redis.
    for (std::size_t first = 0; first < names.size(); first += kNamesPerRenewal) {
        const std::size_t last = std::min(names.size(), first + kNamesPerRenewal);
        std::vector<std::string> keys;
        keys.reserve(last - first);
        for (std::size_t i = first; i < last; ++i) keys.push_back(NameKey(names[i]));
        const auto r = _redis.Script(kRenew, keys, {node, std::to_string(_ttl.count()), kNodeKeyPrefix});
        // Batches that already ran keep their effect in Redis, but the refusals gathered so far
        // are dropped.
        if (!r || !r->Array()) return std::nullopt;
        for (const RedisReply& position : *r->Array()) {
            const auto* i = position.Integer();
            // Positions count from 1 within the batch: 3 in the batch starting at 500 is
            // names[502].
            if (i != nullptr && *i >= 1 && static_cast<std::size_t>(*i) <= last - first)
                refused.push_back(names[first + static_cast<std::size_t>(*i) - 1]);
        }
    }
    return refused;
}

}  // namespace sa::cluster
