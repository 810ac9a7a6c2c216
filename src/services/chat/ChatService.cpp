#include "services/chat/ChatService.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/Log.h"

namespace sa::chat {

namespace {

// How long a subscribe's answer waits for this node to listen to its new channels.
constexpr std::int64_t kListenPatienceMs = 1000;
// A membership written before this node was in the directory is written again this soon.
constexpr std::int64_t kMembersRetryMs = 250;
// After a look that found a dead node's memberships (a bounded batch per look, each told with one
// publish), the next look comes this soon, so a large node is told of in slices.
constexpr std::int64_t kDepartedAgainMs = 50;

// Compares without an early exit, so the time taken does not tell how much of an app id was right.
bool SameSecret(const std::string_view a, const std::string_view b) {
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ (b.empty() ? 0 : b[i % b.size()]));
    }
    return difference == 0;
}

std::string_view ReasonText(const ChatDisconnectCode code) {
    switch (code) {
        case ChatDisconnectCode::WrongAppId: return "wrong app id";
        case ChatDisconnectCode::NotAuthenticated: return "not authenticated";
        case ChatDisconnectCode::Malformed: return "malformed packet";
        case ChatDisconnectCode::RateLimited: return "rate limit exceeded";
        case ChatDisconnectCode::ReplacedByNewer: return "replaced by a newer connection of the same user id";
        case ChatDisconnectCode::ServerFull: return "server full";
        case ChatDisconnectCode::ServerShutdown: return "server shutting down";
        case ChatDisconnectCode::ClientLogic: return "client disconnected";
        case ChatDisconnectCode::RuleBroken: return "broke a rule";
        case ChatDisconnectCode::TooSlow: return "cannot keep up";
        case ChatDisconnectCode::None: break;
    }
    return "unknown";
}

bool IsRefusal(const ChatDisconnectCode code) {
    return code == ChatDisconnectCode::WrongAppId || code == ChatDisconnectCode::ServerFull;
}

}  // namespace

// Without an app id every app id is accepted; whoever starts the service says so once (open local mode).
ChatService::ChatService(ChatServiceOptions options, ChatOutbox& outbox)
    : _options(std::move(options)), _outbox(outbox), _bridge(_options.bridge) {
    _counters.bridgeUp = _bridge ? 1 : 0;
}

const ServiceChannel* ChatService::FindChannel(const std::string& name) const {
    const auto it = _channels.find(name);
    return it == _channels.end() ? nullptr : &it->second;
}

void ChatService::OnPeerConnected(const SessionId session, std::string address, const std::int64_t nowMs) {
    _nowMs = nowMs;
    const ChatServiceLimits& limits = _options.limits;
    Session fresh;
    fresh.address = std::move(address);
    fresh.connectedMs = nowMs;
    fresh.bucket = budget::TokenBucket(limits.operationsPerSecond, limits.operationsBurst, nowMs);
    fresh.history = budget::TokenBucket(limits.historyBytesPerSecond, limits.historyBytesBurst, nowMs);
    _sessions.insert_or_assign(session, std::move(fresh));
    _authDeadlines.emplace_back(nowMs + limits.authTimeoutMs, session);
    if (_sessions.size() > limits.maxUsers) Drop(session, ChatDisconnectCode::ServerFull, "");
}

void ChatService::OnPacket(const SessionId id, const std::span<const std::uint8_t> packet, const std::int64_t nowMs) {
    _nowMs = nowMs;
    const auto it = _sessions.find(id);
    if (it == _sessions.end()) return;  // dropped earlier; the transport has not closed it yet
    std::optional<std::vector<ChatOp>> ops = DecodeOps(packet);
    if (!ops) {
        ++_counters.malformed;
        return Drop(id, ChatDisconnectCode::Malformed,
                    packet.size() > kMaxPacketBytes ? "oversized packet" : "malformed packet");
    }
    for (ChatOp& op : *ops) {
        if (!Handle(id, it->second, op, nowMs)) return;  // the session is gone
    }
}

bool ChatService::Handle(const SessionId id, Session& session, ChatOp& op, const std::int64_t nowMs) {
    const bool authenticating = std::holds_alternative<AuthenticateOp>(op);
    if (session.userId.empty() != authenticating) {
        Drop(id, ChatDisconnectCode::NotAuthenticated,
             authenticating ? "authenticated twice" : "operation before authentication");
        return false;
    }
    if (!authenticating && !PassesRateLimit(id, session, nowMs)) return _sessions.contains(id);
    std::visit([&](auto& m) { Handle(id, session, m); }, op);
    return _sessions.contains(id);
}

void ChatService::OnPeerDisconnected(const SessionId id, const std::int64_t nowMs) {
    _nowMs = nowMs;
    const auto it = _sessions.find(id);
    if (it == _sessions.end()) return;
    if (!it->second.userId.empty()) log::Info("[Chat] {} disconnected", Describe(it->second));
    Forget(id);
}

void ChatService::OnPeerTooSlow(const SessionId id, const std::int64_t nowMs) {
    _nowMs = nowMs;
    Drop(id, ChatDisconnectCode::TooSlow, "cannot keep up");
}

void ChatService::Tick(const std::int64_t nowMs) {
    _nowMs = nowMs;
    // Deadlines are in connect order, so only the ones due are looked at.
    while (!_authDeadlines.empty() && _authDeadlines.front().first < nowMs) {
        const auto [deadline, id] = _authDeadlines.front();
        _authDeadlines.pop_front();
        const auto it = _sessions.find(id);
        if (it != _sessions.end() && it->second.userId.empty() && it->second.connectedMs + _options.limits.authTimeoutMs == deadline)
            Drop(id, ChatDisconnectCode::NotAuthenticated, "no authentication in time");
    }
    ForgetIdleChannels(nowMs);
    TickBridge(nowMs);
}

void ChatService::ForgetIdleChannels(const std::int64_t nowMs) {
    for (auto it = _channels.begin(); it != _channels.end();) {
        const ServiceChannel& channel = it->second;
        if (channel.Empty() && nowMs - channel.EmptySinceMs() > _options.limits.idleChannelMs) {
            CloseOnBridge(it->first);
            it = _channels.erase(it);
        } else {
            ++it;
        }
    }
    _counters.channels = _channels.size();
}

void ChatService::Handle(const SessionId id, Session& session, AuthenticateOp& op) {
    if (!AppIdAccepted(op.appId)) return Drop(id, ChatDisconnectCode::WrongAppId, "");
    // A user id is a rooms connection's: without its ticket nobody can chat (or be pushed out) as it.
    if (_options.identity && !_options.identity(op.userId, op.ticket))
        return Drop(id, ChatDisconnectCode::NotAuthenticated, "no valid ticket for the user id");
    // The newer connection wins: a client that lost its link reconnects at once instead of waiting
    // for the old one to time out.
    if (const auto existing = _users.find(op.userId); existing != _users.end()) {
        Drop(existing->second, ChatDisconnectCode::ReplacedByNewer, "");
    }
    // The same holds across nodes: the node the user was present on lets its session go, then the
    // user is present here.
    if (Reachable()) {
        const BusPayload replaced{BusPayload::Kind::Replaced, {_bridge->NodeId()}, AuthenticatedEvent{op.userId}};
        const bool sent = _bridge->SendToUser(op.userId, EncodeBusPayload(replaced)).has_value() &&
                          _bridge->SetPresent({op.userId}, std::chrono::milliseconds(_options.presenceTtlMs));
        sent ? BridgeWorked() : BridgeFailed();
    }
    session.userId = op.userId;
    session.displayName = op.displayName;
    _users[session.userId] = id;
    ++_counters.connects;
    _counters.users = _users.size();
    log::Info("[Chat] {} connected", Describe(session));
    _outbox.Send(id, AuthenticatedEvent{session.userId});
}

void ChatService::Handle(const SessionId id, Session& session, SubscribeOp& op) {
    SubscribedEvent answer;
    std::vector<std::string> joined;
    for (const ChannelItem& item : op.channels) {
        const std::string& name = item.name;
        const bool alreadyMember = session.channels.contains(name);
        const bool ok = alreadyMember || SubscribeOne(id, session, name);
        answer.results.push_back(SubscribeResult{name, ok});
        if (ok && !alreadyMember) joined.push_back(name);
    }
    // In a cluster the answer waits (briefly) until this node hears the new channels from the
    // others, so a subscriber told "subscribed" misses nothing said after it.
    const bool waiting = Reachable() && std::any_of(joined.begin(), joined.end(), [&](const std::string& name) {
        return !_bridge->IsListening(name);
    });
    if (!waiting) return FinishSubscribe(id, session, answer, joined, op.fromMessageId, op.historyCount);
    _pendingSubscribes.push_back({id, std::move(answer), std::move(joined), op.fromMessageId, op.historyCount,
                                  _nowMs + kListenPatienceMs});
}

void ChatService::FinishSubscribe(const SessionId id, Session& session, const SubscribedEvent& answer,
                                  const std::vector<std::string>& joined, const std::uint32_t fromMessageId,
                                  const std::int32_t historyCount) {
    _outbox.Send(id, answer);
    // A repeated subscribe is confirmed but brings neither history nor notices a second time.
    for (const std::string& name : joined) {
        if (!session.channels.contains(name)) continue;  // left again while the answer waited
        for (MessagesEvent& batch : _channels.at(name).History(fromMessageId, historyCount)) {
            if (!session.history.Take(_nowMs, static_cast<double>(ServiceChannel::Cost(batch)))) {
                ++_counters.rateLimited;
                return SendError(id, ChatErrorCode::RateLimited, "history budget spent; subscribe again later");
            }
            _outbox.Send(id, std::move(batch));
        }
    }
}

bool ChatService::SubscribeOne(const SessionId id, Session& session, const std::string& name) {
    const ChatServiceLimits& limits = _options.limits;
    if (session.channels.size() >= limits.maxChannelsPerUser) {
        SendError(id, ChatErrorCode::TooManyChannels, "too many channels for one user");
        return false;
    }
    auto it = _channels.find(name);
    if (it == _channels.end()) {
        if (_channels.size() >= limits.maxChannels) {
            SendError(id, ChatErrorCode::TooManyChannels, "the service holds no more channels");
            return false;
        }
        it = _channels.emplace(name, ServiceChannel(name, limits.historyPerChannel)).first;
        _counters.channels = _channels.size();
        OpenOnBridge(it->second);
    }
    it->second.Join(session.userId);
    session.channels.insert(name);
    Notify(it->second, UserSubscribedEvent{name, session.userId}, session.userId);
    JoinOnBridge(name, session.userId);
    return true;
}

void ChatService::Handle(const SessionId id, Session& session, UnsubscribeOp& op) {
    UnsubscribedEvent answer;
    for (const ChannelItem& item : op.channels) {
        const std::string& name = item.name;
        if (session.channels.erase(name) == 0) continue;
        ServiceChannel& channel = _channels.at(name);
        channel.Leave(session.userId, _nowMs);
        Notify(channel, UserUnsubscribedEvent{name, session.userId}, session.userId);
        LeaveOnBridge(name, session.userId);
        answer.channels.push_back(item);
    }
    _outbox.Send(id, answer);
}

void ChatService::Handle(const SessionId id, Session& session, PublishOp& op) {
    if (!session.channels.contains(op.channel)) {
        return SendError(id, ChatErrorCode::NotSubscribed, "publish to a channel the user is not subscribed to");
    }
    ServiceChannel& channel = _channels.at(op.channel);
    // The sender is always the authenticated user id; a client has no say in it.
    const ChatLine line{session.userId, op.message, session.displayName};
    // In a cluster the shared history gives the id, so every node shows the message under the same
    // one; without it (or while it cannot be reached) this node's own count does.
    std::uint32_t sharedId = 0;
    if (Reachable()) {
        const BusPayload payload{BusPayload::Kind::Line, {}, MessagesEvent{op.channel, 1, {line}, false}};
        if (const auto published = _bridge->Publish(op.channel, EncodeBusPayload(payload))) {
            sharedId = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*published, 0, UINT32_MAX));
            std::deque<std::int64_t>& own = _sync[op.channel].own;
            own.push_back(*published);
            if (own.size() > std::max<std::size_t>(1, _options.limits.historyPerChannel)) own.pop_front();
            ++_counters.bridgeOut;
            BridgeWorked();
        } else {
            BridgeFailed();
        }
    }
    const std::uint32_t messageId = channel.Append(line.sender, line.senderName, line.text, sharedId);
    ++_counters.published;
    Notify(channel, MessagesEvent{op.channel, messageId, {line}, false}, {});
}

void ChatService::Handle(const SessionId id, Session& session, PrivateMessageOp& op) {
    const PrivateMessageEvent event{session.userId, op.message, session.userId + ":" + op.target, session.displayName};
    const auto target = _users.find(op.target);
    if (target == _users.end()) {
        // Maybe on another node: the one where the user is present takes it.
        std::optional<bool> taken;
        if (Reachable()) {
            taken = _bridge->SendToUser(op.target, EncodeBusPayload({BusPayload::Kind::Private, {}, event}));
            taken ? BridgeWorked() : BridgeFailed();
        }
        if (!taken.value_or(false)) return SendError(id, ChatErrorCode::UserOffline, "the user is not online");
        ++_counters.bridgeOut;
        ++_counters.privateMessages;
        return _outbox.Send(id, event);
    }
    ++_counters.privateMessages;
    _outbox.Send(target->second, event);
    if (target->second != id) _outbox.Send(id, event);
}

void ChatService::Handle(const SessionId, Session& session, SetStatusOp& op) {
    session.status = op.status;
    const StatusUpdateEvent event{session.userId, op.status, op.hasMessage, op.hasMessage ? op.message : std::string{}};
    std::set<std::string> told;
    for (const std::string& name : session.channels) {
        for (const std::string& member : _channels.at(name).Members()) {
            if (member == session.userId || !told.insert(member).second) continue;
            _outbox.Send(_users.at(member), event);
        }
    }
    // Other nodes hear it once per channel; the list lets each tell a member in several only once.
    const std::vector<std::string> channels(session.channels.begin(), session.channels.end());
    for (const std::string& name : channels) BroadcastNotice(name, {BusPayload::Kind::Status, channels, event});
}

bool ChatService::AppIdAccepted(const std::string_view appId) const {
    return _options.appId.empty() || SameSecret(appId, _options.appId);
}

bool ChatService::PassesRateLimit(const SessionId id, Session& session, const std::int64_t nowMs) {
    if (session.bucket.Take(nowMs)) {
        session.violations = 0;
        return true;
    }
    ++_counters.rateLimited;
    if (++session.violations > _options.limits.maxRateViolations) {
        Drop(id, ChatDisconnectCode::RateLimited, "");
    } else {
        SendError(id, ChatErrorCode::RateLimited, "too many operations; slow down");
    }
    return false;
}

void ChatService::SendError(const SessionId id, const ChatErrorCode code, std::string text) {
    _outbox.Send(id, ErrorEvent{static_cast<std::int32_t>(code), std::move(text)});
}

void ChatService::Notify(const ServiceChannel& channel, const ChatEvent& event, const std::string& except) {
    std::vector<SessionId> sessions;
    sessions.reserve(channel.Members().size());
    for (const std::string& member : channel.Members()) {
        if (member != except) sessions.push_back(_users.at(member));
    }
    _outbox.SendToMany(sessions, event);
}

void ChatService::LeaveAll(Session& session) {
    for (const std::string& name : session.channels) {
        ServiceChannel& channel = _channels.at(name);
        channel.Leave(session.userId, _nowMs);
        Notify(channel, UserUnsubscribedEvent{name, session.userId}, session.userId);
        LeaveOnBridge(name, session.userId);
    }
    session.channels.clear();
}

void ChatService::Forget(const SessionId id) {
    const auto it = _sessions.find(id);
    if (it == _sessions.end()) return;
    Session& session = it->second;
    LeaveAll(session);
    if (!session.userId.empty()) {
        if (const auto user = _users.find(session.userId); user != _users.end() && user->second == id) {
            _users.erase(user);
            if (Reachable()) _bridge->SetAbsent(session.userId) ? BridgeWorked() : BridgeFailed();
        }
    }
    _sessions.erase(it);
    _counters.users = _users.size();
}

void ChatService::Drop(const SessionId id, const ChatDisconnectCode code, const std::string_view reason) {
    const auto it = _sessions.find(id);
    if (it == _sessions.end()) return;
    const std::string_view why = reason.empty() ? ReasonText(code) : reason;
    if (IsRefusal(code)) {
        ++_counters.refused;
        log::Warning("[Chat] {} refused: {}", Describe(it->second), why);
    } else {
        if (code != ChatDisconnectCode::ReplacedByNewer) ++_counters.dropped;
        log::Warning("[Chat] {} dropped: {}", Describe(it->second), why);
    }
    Forget(id);
    _outbox.Drop(id, code);
}

std::string ChatService::Describe(const Session& session) const {
    if (session.userId.empty()) return fmt::format("peer {}", session.address);
    return fmt::format("user \"{}\" ({})", session.userId, session.address);
}

std::vector<std::string> ChatService::UserIds() const {
    std::vector<std::string> users;
    users.reserve(_users.size());
    for (const auto& [user, session] : _users) users.push_back(user);
    return users;
}

bool ChatService::Reachable() const { return _bridge && (_bridgeUp || _nowMs >= _retryAtMs); }

void ChatService::BridgeWorked() {
    if (_bridgeUp) return;
    _bridgeUp = true;
    _counters.bridgeUp = 1;
    log::Info("[Chat] Redis reachable again: chat reaches the other nodes");
    RenewPresence();  // what was missed while it was away
}

void ChatService::BridgeFailed() {
    ++_counters.bridgeFailures;
    _retryAtMs = _nowMs + _options.bridgeRetryMs;
    if (!_bridgeUp) return;
    _bridgeUp = false;
    _counters.bridgeUp = 0;
    log::Warning("[Chat] Redis unreachable: chat stays on this node until it is back");
}

void ChatService::RenewPresence() {
    _presenceDueMs = _nowMs + _options.presenceTtlMs / 3;
    if (!Reachable()) return;
    if (!_bridge->SetPresent(UserIds(), std::chrono::milliseconds(_options.presenceTtlMs))) return BridgeFailed();
    if (!_bridgeUp) return BridgeWorked();  // which renews everything, memberships included
    RenewMembers();
}

void ChatService::RenewMembers() {
    _membersDueMs = INT64_MAX;  // next with the presence
    const std::vector<BridgeMember> members = LocalMembers();
    const auto renewal = _bridge->RenewMembers(members);
    if (!renewal) return BridgeFailed();
    BridgeWorked();
    if (!renewal->recorded) {
        _membersDueMs = _nowMs + kMembersRetryMs;  // this node is not announced yet (a Redis that restarted)
        return;
    }
    if (!_membersRewritten) {
        _membersRewritten = true;
        log::Info("[Chat] {} channel memberships of this node written again for the other nodes", members.size());
    }
    // Another node took these as gone and told their channels (this node was out of the directory for
    // a while): the channels hear they are back. Members here were never told otherwise.
    for (const BridgeMember& m : renewal->restored)
        BroadcastNotice(m.channel, {BusPayload::Kind::Joined, {}, UserSubscribedEvent{m.channel, m.user}});
    // Left while the other nodes could not be told.
    for (const BridgeMember& m : renewal->stale)
        BroadcastNotice(m.channel, {BusPayload::Kind::Left, {}, UserUnsubscribedEvent{m.channel, m.user}});
}

bool ChatService::HasMembers() const {
    return std::any_of(_channels.begin(), _channels.end(), [](const auto& entry) { return !entry.second.Empty(); });
}

std::vector<BridgeMember> ChatService::LocalMembers() const {
    std::vector<BridgeMember> members;
    for (const auto& [name, channel] : _channels) {
        for (const std::string& user : channel.Members()) members.push_back({name, user});
    }
    return members;
}

void ChatService::JoinOnBridge(const std::string& channel, const std::string& user) {
    if (!Reachable()) return;  // written with the next renewal once Redis answers
    const auto recorded = _bridge->Join({channel, user}, EncodeBusPayload({BusPayload::Kind::Joined, {}, UserSubscribedEvent{channel, user}}));
    if (!recorded) return BridgeFailed();
    ++_counters.bridgeOut;
    BridgeWorked();
    if (!*recorded) _membersDueMs = std::min(_membersDueMs, _nowMs + kMembersRetryMs);
}

void ChatService::LeaveOnBridge(const std::string& channel, const std::string& user) {
    if (!Reachable()) return;  // the next renewal finds it stale and tells the others
    if (!_bridge->Leave({channel, user}, EncodeBusPayload({BusPayload::Kind::Left, {}, UserUnsubscribedEvent{channel, user}})))
        return BridgeFailed();
    ++_counters.bridgeOut;
    BridgeWorked();
}

void ChatService::TellDeparted() {
    const auto departed = _bridge->TakeDeparted();
    if (!departed) return BridgeFailed();
    BridgeWorked();
    if (!departed->empty()) _departedDueMs = std::min(_departedDueMs, _nowMs + kDepartedAgainMs);
    for (const BridgeMember& m : *departed) TellLeft(m);
}

// What a user's normal leave tells: the channel's members here, and the other nodes listening to it.
void ChatService::TellLeft(const BridgeMember& member) {
    const UserUnsubscribedEvent left{member.channel, member.user};
    if (const auto it = _channels.find(member.channel); it != _channels.end()) {
        if (it->second.HasMember(member.user)) return;  // subscribed here meanwhile: still in the channel
        Notify(it->second, left, member.user);
    }
    BroadcastNotice(member.channel, {BusPayload::Kind::Left, {}, left});
}

void ChatService::TickBridge(const std::int64_t nowMs) {
    if (!_bridge) return;
    // A listening connection that came back may have missed messages, and may find a Redis that
    // restarted (its presence keys gone): fetch what each channel missed, and renew presence now.
    const bool listening = _bridge->Listening();
    if (listening && !_wasListening) {
        for (auto& [name, sync] : _sync) sync.awaiting = true;
        _presenceDueMs = nowMs;
        _membersRewritten = !_listenedBefore;  // a link that came back: its renewal is logged
        _listenedBefore = true;
    }
    _wasListening = listening;
    if (nowMs >= _presenceDueMs || (!_bridgeUp && nowMs >= _retryAtMs)) RenewPresence();
    if (nowMs >= _membersDueMs && Reachable()) RenewMembers();
    // A node with nobody in a channel has nobody to tell: the nodes with members do it.
    if (nowMs >= _departedDueMs && Reachable()) {
        _departedDueMs = nowMs + _options.departedCheckMs;
        if (HasMembers()) TellDeparted();
    }

    for (auto& [name, sync] : _sync) {
        if (!sync.awaiting || !Reachable() || !_bridge->IsListening(name)) continue;
        sync.awaiting = false;
        if (const auto it = _channels.find(name); it != _channels.end()) SeedHistory(it->second, -1);
    }
    for (BridgeArrival& arrival : _bridge->Poll()) Arrived(arrival);
    FinishPendingSubscribes(nowMs);
}

void ChatService::FinishPendingSubscribes(const std::int64_t nowMs) {
    for (auto it = _pendingSubscribes.begin(); it != _pendingSubscribes.end();) {
        const auto session = _sessions.find(it->session);
        const bool ready = nowMs >= it->deadlineMs || !Reachable() ||
                           std::all_of(it->joined.begin(), it->joined.end(), [&](const std::string& name) {
                               return _bridge->IsListening(name);
                           });
        if (session == _sessions.end()) {
            it = _pendingSubscribes.erase(it);
        } else if (ready) {
            const PendingSubscribe done = std::move(*it);
            it = _pendingSubscribes.erase(it);
            FinishSubscribe(done.session, session->second, done.answer, done.joined, done.fromMessageId, done.historyCount);
        } else {
            ++it;
        }
    }
}

void ChatService::OpenOnBridge(ServiceChannel& channel) {
    if (!_bridge) return;
    _bridge->Listen(channel.Name());
    _sync[channel.Name()] = ChannelSync{};
    if (Reachable()) SeedHistory(channel, static_cast<int>(_options.limits.historyPerChannel));
}

// Takes the shared history's messages this channel has not seen yet, telling its members of them.
void ChatService::SeedHistory(ServiceChannel& channel, const int count) {
    const auto stored = _bridge->History(channel.Name(), count);
    if (!stored) return BridgeFailed();
    BridgeWorked();
    ChannelSync& sync = _sync[channel.Name()];
    // A history that ends below what was taken belongs to a restarted Redis, which counts from 1 again.
    if (stored->empty() || stored->back().id < sync.lastId) {
        sync.lastId = 0;
        sync.own.clear();
    }
    for (const BridgeStored& entry : *stored) {
        if (entry.id <= sync.lastId) continue;
        sync.lastId = entry.id;
        if (std::find(sync.own.begin(), sync.own.end(), entry.id) != sync.own.end()) continue;  // shown already
        const auto payload = DecodeBusPayload(entry.payload);
        if (!payload || payload->kind != BusPayload::Kind::Line) continue;
        const ChatLine& line = std::get<MessagesEvent>(payload->event).lines.front();
        const auto id = static_cast<std::uint32_t>(std::clamp<std::int64_t>(entry.id, 0, UINT32_MAX));
        const std::uint32_t kept = channel.Append(line.sender, line.senderName, line.text, id);
        Notify(channel, MessagesEvent{channel.Name(), kept, {line}, false}, {});
    }
}

void ChatService::CloseOnBridge(const std::string& channel) {
    if (!_bridge) return;
    _bridge->Unlisten(channel);
    _sync.erase(channel);
}

void ChatService::BroadcastNotice(const std::string& channel, BusPayload payload) {
    if (!Reachable()) return;
    if (_bridge->Broadcast(channel, EncodeBusPayload(payload))) {
        ++_counters.bridgeOut;
        BridgeWorked();
    } else {
        BridgeFailed();
    }
}

void ChatService::Arrived(BridgeArrival& arrival) {
    std::optional<BusPayload> payload = DecodeBusPayload(arrival.payload);
    if (!payload) return;  // not ours to read: nothing another node sends can reach a peer unchecked
    ++_counters.bridgeIn;
    if (arrival.kind == BridgeArrival::Kind::User) return UserArrived(arrival.target, *payload);
    const auto it = _channels.find(arrival.target);
    if (it != _channels.end()) ChannelArrived(it->second, arrival.id, *payload);
}

void ChatService::ChannelArrived(ServiceChannel& channel, const std::int64_t id, BusPayload& payload) {
    const std::string& name = channel.Name();
    switch (payload.kind) {
        case BusPayload::Kind::Line: {
            ChannelSync& sync = _sync[name];
            if (id <= sync.lastId) return;  // came with a fetched history already
            sync.lastId = id;
            auto& event = std::get<MessagesEvent>(payload.event);
            if (event.channel != name || event.lines.size() != 1) return;
            const ChatLine& line = event.lines.front();
            const auto shared = static_cast<std::uint32_t>(std::clamp<std::int64_t>(id, 0, UINT32_MAX));
            event.firstMessageId = channel.Append(line.sender, line.senderName, line.text, shared);
            return Notify(channel, event, {});
        }
        case BusPayload::Kind::Joined:
            if (std::get<UserSubscribedEvent>(payload.event).channel == name) Notify(channel, payload.event, {});
            return;
        case BusPayload::Kind::Left: {
            // A member here is in the channel whatever another node took it for (it found this node
            // out of the directory for a while).
            const auto& left = std::get<UserUnsubscribedEvent>(payload.event);
            if (left.channel == name && !channel.HasMember(left.user)) Notify(channel, payload.event, {});
            return;
        }
        case BusPayload::Kind::Status: {
            // A member who shares an earlier listed channel with the user hears it on that one.
            const auto& listed = payload.channels;
            for (const std::string& member : channel.Members()) {
                const bool elsewhere = std::any_of(listed.begin(), listed.end(), [&](const std::string& other) {
                    const auto o = _channels.find(other);
                    return other < name && o != _channels.end() && o->second.HasMember(member);
                });
                if (!elsewhere) _outbox.Send(_users.at(member), payload.event);
            }
            return;
        }
        case BusPayload::Kind::Private:
        case BusPayload::Kind::Replaced: return;  // only ever sent to a user
    }
}

void ChatService::UserArrived(const std::string& user, BusPayload& payload) {
    const auto local = _users.find(user);
    if (local == _users.end()) return;
    if (payload.kind == BusPayload::Kind::Private) {
        if (std::get<PrivateMessageEvent>(payload.event).channelName.ends_with(":" + user)) _outbox.Send(local->second, payload.event);
        return;
    }
    const bool fromElsewhere = !payload.channels.empty() && payload.channels.front() != _bridge->NodeId();
    if (payload.kind == BusPayload::Kind::Replaced && fromElsewhere &&
        std::get<AuthenticatedEvent>(payload.event).userId == user) {
        Drop(local->second, ChatDisconnectCode::ReplacedByNewer, "connected again on another node");
    }
}

}  // namespace sa::chat
