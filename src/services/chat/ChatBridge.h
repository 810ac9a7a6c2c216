#pragma once
// What the chat service needs from the other nodes of a cluster: channel messages that fan out to every
// node listening to the channel and are kept as the channel's shared history, notices that only fan
// out, and deliveries to the node where a user is present. Payloads are the service's own bytes.
//
// Every call answers quickly or fails: a bridge that cannot reach the others says so (nullopt/false)
// and the service carries on with its own node.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sa::chat {

struct BridgeArrival {
    enum class Kind { Channel, User } kind = Kind::Channel;
    std::string target;   // the channel, or the user id
    std::int64_t id = 0;  // a channel message's id in the shared history; 0 for a notice
    std::string payload;
};

struct BridgeStored {
    std::int64_t id = 0;
    std::string payload;
};

// One user of this node in one channel, as the nodes share it.
struct BridgeMember {
    std::string channel;
    std::string user;
    bool operator==(const BridgeMember&) const = default;
};

// What renewing this node's memberships found: ones another node had taken as gone (it told the
// channel the user left), and ones kept from before that this node no longer has (the user left
// while the others could not be told).
struct BridgeRenewal {
    bool recorded = true;  // false: this node is not in the directory (yet), nothing was written
    std::vector<BridgeMember> restored;
    std::vector<BridgeMember> stale;
};

class ChatBridge {
public:
    virtual ~ChatBridge() = default;

    // This node's name among the others.
    virtual const std::string& NodeId() const = 0;

    // Kept in the channel's shared history and fanned out; its id, or nullopt when unreachable.
    virtual std::optional<std::int64_t> Publish(const std::string& channel, const std::string& payload) = 0;
    // Fanned out only (membership and status notices); false when unreachable.
    virtual bool Broadcast(const std::string& channel, const std::string& payload) = 0;
    // The channel's last `count` kept messages, oldest first (count < 0: all).
    virtual std::optional<std::vector<BridgeStored>> History(const std::string& channel, int count) = 0;
    virtual void Listen(const std::string& channel) = 0;
    virtual void Unlisten(const std::string& channel) = 0;
    // Whether the listen to this channel is confirmed on the current connection.
    virtual bool IsListening(const std::string& channel) = 0;
    // Whether the listening connection is up.
    virtual bool Listening() const = 0;

    // These users are here for `ttl`; false when unreachable.
    virtual bool SetPresent(const std::vector<std::string>& users, std::chrono::milliseconds ttl) = 0;
    virtual bool SetAbsent(const std::string& user) = 0;
    // Hands the payload to the node where the user is present: true when a node took it, false when
    // the user is nowhere (a user on a node that died is nowhere), nullopt when unreachable.
    virtual std::optional<bool> SendToUser(const std::string& user, const std::string& payload) = 0;

    // Memberships are kept where every node sees them, so that when a node dies the others can tell
    // its users' channel mates they left. A membership is recorded only while this node is in the
    // directory (else a node that looks for dead ones would take it as gone at once).
    // Records the membership and fans the joined notice out: whether it was recorded, nullopt when
    // unreachable.
    virtual std::optional<bool> Join(const BridgeMember& member, const std::string& notice) = 0;
    // Forgets the membership and fans the left notice out, unless another node already told the
    // channel (it took the membership from this node as gone); false when unreachable.
    virtual bool Leave(const BridgeMember& member, const std::string& notice) = 0;
    // Writes every membership this node has again and forgets the ones it had before and lost;
    // nullopt when unreachable.
    virtual std::optional<BridgeRenewal> RenewMembers(const std::vector<BridgeMember>& members) = 0;
    // Takes the memberships of nodes that left the directory; each goes to one caller only, who tells
    // its channel. Nullopt when unreachable.
    virtual std::optional<std::vector<BridgeMember>> TakeDeparted() = 0;

    // What arrived from other nodes since the last call.
    virtual std::vector<BridgeArrival> Poll() = 0;
};

}  // namespace sa::chat
