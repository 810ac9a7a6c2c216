#include "services/chat/ChatService.h"

#include <vector>

#include "core/Log.h"

namespace sa::chat {

namespace {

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
ChatService::ChatService(ChatServiceOptions options, ChatOutbox& outbox) : _options(std::move(options)), _outbox(outbox) {}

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

    std::erase_if(_channels, [&](const auto& entry) {
        const ServiceChannel& channel = entry.second;
        return channel.Empty() && nowMs - channel.EmptySinceMs() > _options.limits.idleChannelMs;
    });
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
    _outbox.Send(id, answer);
    // A repeated subscribe is confirmed but brings neither history nor notices a second time.
    for (const std::string& name : joined) {
        for (MessagesEvent& batch : _channels.at(name).History(op.fromMessageId, op.historyCount)) {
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
    }
    it->second.Join(session.userId);
    session.channels.insert(name);
    Notify(it->second, UserSubscribedEvent{name, session.userId}, session.userId);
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
    const std::uint32_t messageId = channel.Append(session.userId, session.displayName, op.message);
    ++_counters.published;
    Notify(channel, MessagesEvent{op.channel, messageId, {ChatLine{session.userId, op.message, session.displayName}}, false}, {});
}

void ChatService::Handle(const SessionId id, Session& session, PrivateMessageOp& op) {
    const auto target = _users.find(op.target);
    if (target == _users.end()) return SendError(id, ChatErrorCode::UserOffline, "the user is not online");
    ++_counters.privateMessages;
    const PrivateMessageEvent event{session.userId, op.message, session.userId + ":" + op.target, session.displayName};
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
    }
    session.channels.clear();
}

void ChatService::Forget(const SessionId id) {
    const auto it = _sessions.find(id);
    if (it == _sessions.end()) return;
    Session& session = it->second;
    LeaveAll(session);
    if (!session.userId.empty()) {
        if (const auto user = _users.find(session.userId); user != _users.end() && user->second == id) _users.erase(user);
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

}  // namespace sa::chat
