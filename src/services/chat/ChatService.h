#pragma once
// The chat service's rules, apart from any transport: sessions authenticated by user id, public
// channels with bounded history, publishing, private messages, status updates and membership notices,
// and the limits every peer is held to. The transport feeds it peer events and carries out its answers.
#include <atomic>
#include <climits>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/chat/ChatMessages.h"
#include "services/chat/BusPayload.h"
#include "services/chat/ChatBridge.h"
#include "net/chat/ChatProtocol.h"
#include "services/chat/ChatServiceOptions.h"
#include "services/chat/ServiceChannel.h"
#include "services/budget/TokenBucket.h"

namespace sa::chat {

using SessionId = std::uint32_t;

// What the service asks of its transport.
class ChatOutbox {
public:
    virtual ~ChatOutbox() = default;
    virtual void Send(SessionId session, const ChatEvent& event) = 0;
    // The same event to several sessions; a transport can encode it once.
    virtual void SendToMany(std::span<const SessionId> sessions, const ChatEvent& event) {
        for (const SessionId session : sessions) Send(session, event);
    }
    // Ends the peer's connection; the service has already forgotten the session.
    virtual void Drop(SessionId session, ChatDisconnectCode code) = 0;
};

// Counters and gauges, readable from any thread while the service runs.
struct ChatCounters {
    std::atomic<std::uint64_t> connects{0};        // peers that authenticated
    std::atomic<std::uint64_t> refused{0};         // peers refused at authentication or for a full server
    std::atomic<std::uint64_t> dropped{0};         // peers dropped for breaking a rule
    std::atomic<std::uint64_t> malformed{0};       // packets that did not decode
    std::atomic<std::uint64_t> rateLimited{0};     // operations refused by the rate limit
    std::atomic<std::uint64_t> published{0};       // channel messages accepted
    std::atomic<std::uint64_t> privateMessages{0};
    std::atomic<std::uint64_t> users{0};           // authenticated users now
    std::atomic<std::uint64_t> channels{0};        // channels kept now
    std::atomic<std::uint64_t> bridgeUp{0};        // 1 while the cluster bridge answers (0 without one)
    std::atomic<std::uint64_t> bridgeIn{0};        // deliveries that came from other nodes
    std::atomic<std::uint64_t> bridgeOut{0};       // deliveries handed to other nodes
    std::atomic<std::uint64_t> bridgeFailures{0};  // calls the bridge could not carry out
};

class ChatService {
public:
    ChatService(ChatServiceOptions options, ChatOutbox& outbox);

    // A transport connection opened; `address` is for the log only.
    void OnPeerConnected(SessionId session, std::string address, std::int64_t nowMs);
    void OnPacket(SessionId session, std::span<const std::uint8_t> packet, std::int64_t nowMs);
    // The connection closed (or timed out); a session already dropped is ignored.
    void OnPeerDisconnected(SessionId session, std::int64_t nowMs);
    // The transport could not queue more for the peer: it is dropped and forgotten.
    void OnPeerTooSlow(SessionId session, std::int64_t nowMs);
    // Authentication deadlines, forgetting idle channels, and what other nodes sent.
    void Tick(std::int64_t nowMs);

    const ChatCounters& Counters() const { return _counters; }
    bool IsOnline(const std::string& user) const { return _users.contains(user); }
    const ServiceChannel* FindChannel(const std::string& name) const;

private:
    struct Session {
        std::string address;
        std::string userId;  // empty until authenticated; the identity
        std::int64_t connectedMs = 0;
        budget::TokenBucket bucket;
        budget::TokenBucket history;  // bytes of channel history a subscribe may replay
        std::uint32_t violations = 0;
        std::set<std::string> channels;
        std::int32_t status = 0;
        std::string displayName;  // shown with the user's messages; may be empty
    };

    // False when the session was dropped on the way.
    bool Handle(SessionId id, Session& session, ChatOp& op, std::int64_t nowMs);
    void Handle(SessionId id, Session& session, AuthenticateOp& op);
    void Handle(SessionId id, Session& session, SubscribeOp& op);
    void Handle(SessionId id, Session& session, UnsubscribeOp& op);
    void Handle(SessionId id, Session& session, PublishOp& op);
    void Handle(SessionId id, Session& session, PrivateMessageOp& op);
    void Handle(SessionId id, Session& session, SetStatusOp& op);

    bool SubscribeOne(SessionId id, Session& session, const std::string& name);
    void FinishSubscribe(SessionId id, Session& session, const SubscribedEvent& answer, const std::vector<std::string>& joined,
                         std::uint32_t fromMessageId, std::int32_t historyCount);
    void FinishPendingSubscribes(std::int64_t nowMs);
    bool AppIdAccepted(std::string_view appId) const;
    bool PassesRateLimit(SessionId id, Session& session, std::int64_t nowMs);
    void SendError(SessionId id, ChatErrorCode code, std::string text);
    void Notify(const ServiceChannel& channel, const ChatEvent& event, const std::string& except);
    // Removes the user from every channel, with notices to the members who stay.
    void LeaveAll(Session& session);
    void Forget(SessionId id);
    void Drop(SessionId id, ChatDisconnectCode code, std::string_view reason);
    std::string Describe(const Session& session) const;
    void ForgetIdleChannels(std::int64_t nowMs);

    // The cluster bridge (all no-ops without one). Reachable() is false for a while after a failure,
    // so a Redis that is down costs one timeout per retry, not one per operation.
    bool Reachable() const;
    void BridgeWorked();
    void BridgeFailed();
    void TickBridge(std::int64_t nowMs);
    void RenewPresence();
    void OpenOnBridge(ServiceChannel& channel);
    void SeedHistory(ServiceChannel& channel, int count);
    void CloseOnBridge(const std::string& channel);
    void BroadcastNotice(const std::string& channel, BusPayload payload);
    // The membership kept for the other nodes, with the notice to them.
    void JoinOnBridge(const std::string& channel, const std::string& user);
    void LeaveOnBridge(const std::string& channel, const std::string& user);
    void RenewMembers();
    // Tells the channels here and elsewhere that the users of nodes that died left them.
    void TellDeparted();
    void TellLeft(const BridgeMember& member);
    std::vector<BridgeMember> LocalMembers() const;
    bool HasMembers() const;
    void Arrived(BridgeArrival& arrival);
    void ChannelArrived(ServiceChannel& channel, std::int64_t id, BusPayload& payload);
    void UserArrived(const std::string& user, BusPayload& payload);
    std::vector<std::string> UserIds() const;

    // A channel's part in the shared history: lastId is the newest shared id this node has taken (a
    // second copy of it, live or fetched, is skipped); awaiting: the listen is not confirmed on the
    // current connection, so what was published meanwhile is fetched once it is.
    struct ChannelSync {
        std::int64_t lastId = 0;
        bool awaiting = true;
        std::deque<std::int64_t> own;  // ids of the latest messages published here (never heard back)
    };

    ChatServiceOptions _options;
    ChatOutbox& _outbox;
    std::int64_t _nowMs = 0;
    std::unordered_map<SessionId, Session> _sessions;
    std::deque<std::pair<std::int64_t, SessionId>> _authDeadlines;  // in connect order
    std::unordered_map<std::string, SessionId> _users;
    std::map<std::string, ServiceChannel> _channels;
    ChatCounters _counters;

    ChatBridge* _bridge = nullptr;
    bool _bridgeUp = true;
    bool _wasListening = false;
    bool _listenedBefore = false;
    bool _membersRewritten = true;  // false from a listening link's return until its memberships are written
    std::int64_t _retryAtMs = 0;
    std::int64_t _presenceDueMs = 0;
    std::int64_t _membersDueMs = INT64_MAX;  // sooner than with the presence: a join went unrecorded
    std::int64_t _departedDueMs = 0;
    std::map<std::string, ChannelSync> _sync;
    struct PendingSubscribe {
        SessionId session = 0;
        SubscribedEvent answer;
        std::vector<std::string> joined;
        std::uint32_t fromMessageId = 0;
        std::int32_t historyCount = -1;
        std::int64_t deadlineMs = 0;
    };
    std::vector<PendingSubscribe> _pendingSubscribes;  // answers waiting for the node to listen
};

}  // namespace sa::chat
