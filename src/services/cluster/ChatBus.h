#pragma once
// Chat across the nodes of a cluster, through Redis: a channel's history lives in Redis (the last N
// messages, with ids that count across every node), publishes fan out to every node listening to the
// channel by pub/sub, and a private message or status update reaches the node where its user is
// present. Payloads are opaque bytes: the chat service encodes its own messages.
//
// A node's listening runs on its own thread and connection; what arrives waits for Poll(), so the
// chat service handles it on its own thread. A lost connection is retried, and every listen renewed.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/chat/ChatBridge.h"
#include "services/cluster/RedisConnection.h"

namespace sa::cluster {

using BusMessage = chat::BridgeArrival;
using StoredMessage = chat::BridgeStored;

class ChatBus final : public chat::ChatBridge {
public:
    // `nodeId` must not contain a newline; `historyLimit` messages are kept per channel. `listening`
    // is called on the listening thread each time its connection is up and listens (again).
    ChatBus(RedisEndpoint endpoint, std::string nodeId, std::size_t historyLimit = 100,
            std::function<void()> listening = {});
    ~ChatBus() override;
    ChatBus(const ChatBus&) = delete;
    ChatBus& operator=(const ChatBus&) = delete;

    // Appends to the channel's history and fans it out; the message's id, or nullopt when Redis
    // cannot be reached. Our own node does not hear it back.
    const std::string& NodeId() const override { return _node; }
    std::optional<std::int64_t> Publish(const std::string& channel, const std::string& payload) override;
    // Fans out to the other nodes listening to the channel, without keeping it.
    bool Broadcast(const std::string& channel, const std::string& payload) override;
    // The channel's last `count` messages, oldest first (count < 0: all that are kept).
    std::optional<std::vector<StoredMessage>> History(const std::string& channel, int count) override;
    // Messages of the channel published on other nodes come to Poll() from now on.
    void Listen(const std::string& channel) override;
    void Unlisten(const std::string& channel) override;

    // The user is here for `ttl` (renew it while they stay); private messages for them come here.
    bool SetPresent(const std::string& userId, std::chrono::milliseconds ttl);
    // The same for many users in one round trip.
    bool SetPresent(const std::vector<std::string>& users, std::chrono::milliseconds ttl) override;
    bool SetAbsent(const std::string& userId) override;
    // Hands a payload to the node where the user is present; false when they are nowhere or only on
    // a node that left the directory, nullopt when Redis cannot be reached.
    std::optional<bool> SendToUser(const std::string& userId, const std::string& payload) override;

    // Memberships of this node's users, shared so that the others can tell their channels when this
    // node dies. A dead node's entries go to one caller of TakeDeparted(), at most a batch per call.
    std::optional<bool> Join(const chat::BridgeMember& member, const std::string& notice) override;
    bool Leave(const chat::BridgeMember& member, const std::string& notice) override;
    std::optional<chat::BridgeRenewal> RenewMembers(const std::vector<chat::BridgeMember>& members) override;
    std::optional<std::vector<chat::BridgeMember>> TakeDeparted() override;

    // What arrived from other nodes since the last call.
    std::vector<BusMessage> Poll() override;
    // Whether the listening connection is up (listens are renewed when it comes back).
    bool Listening() const override { return _listening; }
    // Whether Redis has confirmed the listen to this channel on the current connection.
    bool IsListening(const std::string& channel) override;

private:
    void ListenLoop();
    void Wake();
    std::optional<RedisReply> Command(const std::vector<std::string>& args);
    std::optional<RedisReply> Script(const std::string& source, const std::vector<std::string>& keys,
                                     const std::vector<std::string>& args);

    RedisConnection _redis;  // commands, on the caller's thread
    RedisEndpoint _endpoint;
    std::string _node;
    std::size_t _historyLimit;
    std::function<void()> _onListening;

    std::mutex _mutex;  // guards the three below
    std::set<std::string> _channels;
    std::vector<std::pair<bool, std::string>> _changes;  // (listen?, channel) for the listener thread
    std::vector<BusMessage> _arrived;
    std::set<std::string> _confirmed;

    int _wake[2] = {-1, -1};  // a pipe: a new listen wakes the listener at once
    std::atomic<bool> _stop{false};
    std::atomic<bool> _listening{false};
    std::thread _listener;
};

}  // namespace sa::cluster
