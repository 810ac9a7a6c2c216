/*
 * Turns a background chat connection into callbacks on the caller's thread. Each operation checks
 * its state and arguments, then encodes a packet and queues it on the ChatConnection. Replies wait
 * there until Service drains them and Impl's On and OnEvent overloads update the state, channels
 * and names and call the listener. The order of use is Connect, then Service repeatedly until the
 * state is ConnectedToServer, then the other operations. Impl's fields have no lock, so all calls
 * must come from one thread.
 */
#include <deque>
#include <limits>
#include <memory>

#include "core/Log.h"
#include "net/chat/ChatConnection.h"
#include "net/chat/ChatLimits.h"
#include "net/chat/ChatProtocol.h"
#include "net/chat/ChatText.h"
#include "platform/chat.h"

namespace sa {

using namespace sa::chat;

namespace {

// A state the client itself moved to, delivered from Service() like everything else.
struct LocalStateChange {
    ChatState state;
};

std::string ErrorText(const ErrorEvent& error) { return "Chat service refused an operation: " + error.text; }

constexpr std::size_t kMaxKnownNames = 4096;  // shown names kept per connection

}  // namespace

// Holds the state seen by the caller; the connection is created by Connect and stays after its end
// until the next Connect or destruction.
struct ChatClient::Impl {
    IChatClientListener& listener;
    bool backgroundSending = true;
    DebugLevel debugOut = DebugLevel::Error;

    std::unique_ptr<ChatConnection> connection;
    ChatState state = ChatState::Uninitialized;
    ChatDisconnectCause cause = ChatDisconnectCause::None;
    bool disconnectRequested = false;
    std::string userId;
    std::map<std::string, std::string> displayNames;  // by user id, as the senders' messages brought them
    std::map<std::string, ChatChannel> channels;
    std::map<std::string, std::vector<ChatLine>> pendingHistory;  // batches of a history still arriving
    std::deque<LocalStateChange> localChanges;

    explicit Impl(IChatClientListener& l) : listener(l) {}

    void Debug(const DebugLevel level, const std::string& text) {
        // Passes a message on when its level's number is at or below debugOut, so the default lets
        // Error through.
        if (level != DebugLevel::Off && static_cast<int>(level) <= static_cast<int>(debugOut)) {
            listener.DebugReturn(level, text);
        }
    }

    // Refuses an operation that needs an authenticated connection.
    bool Ready(const char* operation) {
        if (state == ChatState::ConnectedToServer) return true;
        Debug(DebugLevel::Error, std::string(operation) + " needs a connected chat client");
        return false;
    }

    bool ValidNames(const std::vector<std::string>& names, const char* operation) {
        // Checked before encoding because ChatWriter asserts its bounds instead of rejecting. An
        // empty list passes.
        if (names.size() > kMaxChannelsPerOperation) {
            Debug(DebugLevel::Error, std::string(operation) + ": too many channels at once");
            return false;
        }
        for (const std::string& name : names) {
            if (!IsValidName(name, kMaxChannelNameBytes)) {
                Debug(DebugLevel::Error, std::string(operation) + ": invalid channel name");
                return false;
            }
        }
        return true;
    }

    bool ValidText(const std::string& text, const char* operation) {
        if (IsValidText(text, kMaxTextBytes)) return true;
        Debug(DebugLevel::Error, std::string(operation) + ": the text is not 0..1024 bytes of valid UTF-8");
        return false;
    }

    bool Send(const ChatOp& op) {
        // No null test is needed: callers go through Ready first, and ConnectedToServer is reached
        // only through an event from an existing connection. True means queued; a refusal by the
        // server arrives later as an ErrorEvent.
        connection->Post(EncodeOp(op), !backgroundSending);
        return true;
    }

    void ChangeState(const ChatState next) {
        if (state == next) return;
        // Set before the callback, so the listener already reads the new state.
        state = next;
        listener.OnChatStateChange(next);
    }

    void Deliver(WorkerReport& report) {
        std::visit([this](auto& r) { On(r); }, report);
    }

    void On(TransportUp&) { ChangeState(ChatState::Authenticating); }

    void On(WorkerDebug& debug) { Debug(debug.level, debug.text); }

    void On(ConnectionEnded& ended) {
        // A cause given to Disconnect wins over the one the worker reports for the same end.
        cause = disconnectRequested ? cause : ended.cause;
        // Cleared before the callbacks, so the listener sees no channels once the connection is
        // over. The names and user id stay until the next Connect.
        channels.clear();
        pendingHistory.clear();
        ChangeState(ChatState::Disconnected);
        listener.OnDisconnected();
    }

    void On(ChatEvent& event) {
        std::visit([this](auto& e) { OnEvent(e); }, event);
    }

    void OnEvent(AuthenticatedEvent& e) {
        userId = e.userId;
        ChangeState(ChatState::ConnectedToServer);
        listener.OnConnected();
    }

    void OnEvent(SubscribedEvent& e) {
        std::vector<std::string> names;
        std::vector<bool> results;
        for (const SubscribeResult& result : e.results) {
            // A repeated subscription keeps the existing entry and its LastMessageId. Refused
            // channels are still reported, with false at the same index.
            if (result.ok) channels.try_emplace(result.name, ChatChannel{result.name, 0});
            names.push_back(result.name);
            results.push_back(result.ok);
        }
        listener.OnSubscribed(names, results);
    }

    void OnEvent(UnsubscribedEvent& e) {
        std::vector<std::string> names;
        for (const ChannelItem& item : e.channels) {
            // Removed first, so IsSubscribed is false inside the callback, and a half-received
            // history is dropped with the channel.
            channels.erase(item.name);
            pendingHistory.erase(item.name);
            names.push_back(item.name);
        }
        listener.OnUnsubscribed(names);
    }

    // History batches of one channel are joined and delivered as one call.
    void OnEvent(MessagesEvent& e) {
        const auto channel = channels.find(e.channel);
        if (channel == channels.end()) return;  // left already; late traffic
        // Live messages take the same path: a batch without more is joined to an empty list and
        // delivered at once. An empty final batch still leads to a callback.
        std::vector<ChatLine>& lines = pendingHistory[e.channel];
        lines.insert(lines.end(), std::make_move_iterator(e.lines.begin()), std::make_move_iterator(e.lines.end()));
        // Moving the lines out changed the elements but not the length of e.lines, so its size
        // still counts the batch. First id 10 with 3 lines gives 12; the sum is done in 64 bits,
        // so it cannot wrap near 2^32.
        if (!e.lines.empty()) {
            channel->second.LastMessageId = std::int64_t{e.firstMessageId} + static_cast<std::int64_t>(e.lines.size()) - 1;
        }
        if (e.more) return;
        std::vector<std::string> senders;
        std::vector<std::string> messages;
        for (ChatLine& line : lines) {
            // Must come before the move below, which gives line.sender away.
            NoteName(line.sender, line.senderName);
            senders.push_back(std::move(line.sender));
            messages.push_back(std::move(line.text));
        }
        pendingHistory.erase(e.channel);
        listener.OnGetMessages(e.channel, senders, messages);
    }

    void OnEvent(PrivateMessageEvent& e) {
        NoteName(e.sender, e.senderName);
        listener.OnPrivateMessage(e.sender, e.message, e.channelName);
    }

    // Remembers the newest name shown for a user; bounded, since every sender can bring one.
    void NoteName(const std::string& user, const std::string& name) {
        if (name.empty()) return;
        // When full, known users can still change their name but new ones are not stored, and
        // DisplayNameOf falls back to their id.
        if (displayNames.size() >= kMaxKnownNames && !displayNames.contains(user)) return;
        displayNames[user] = name;
    }
    void OnEvent(StatusUpdateEvent& e) { listener.OnStatusUpdate(e.user, e.status, e.gotMessage, e.message); }
    void OnEvent(UserSubscribedEvent& e) { listener.OnUserSubscribed(e.channel, e.user); }
    void OnEvent(UserUnsubscribedEvent& e) { listener.OnUserUnsubscribed(e.channel, e.user); }
    void OnEvent(ErrorEvent& e) { Debug(DebugLevel::Error, ErrorText(e)); }
};

ChatClient::ChatClient(IChatClientListener& listener, ConnectionProtocol) : _impl(std::make_unique<Impl>(listener)) {}

ChatClient::~ChatClient() = default;  // the connection's destructor closes and joins

void ChatClient::SetUseBackgroundWorkerForSending(const bool enabled) {
    _impl->backgroundSending = enabled;
    // Lets out what was held so far, so it goes ahead of operations posted directly from now on.
    if (enabled && _impl->connection) _impl->connection->Release();
}

bool ChatClient::UseBackgroundWorkerForSending() const { return _impl->backgroundSending; }

DebugLevel ChatClient::GetDebugOut() const { return _impl->debugOut; }

void ChatClient::SetDebugOut(const DebugLevel level) { _impl->debugOut = level; }

bool ChatClient::Connect(const ChatAppSettings& settings, const AuthenticationValues& auth) {
    Impl& impl = *_impl;
    // Disconnecting is refused too: the caller has to run Service until the end is delivered
    // before connecting again.
    if (impl.state != ChatState::Uninitialized && impl.state != ChatState::Disconnected) {
        impl.Debug(DebugLevel::Error, "Connect: the chat client is already connected or connecting");
        return false;
    }
    if (!IsValidName(auth.UserId, kMaxUserIdBytes)) {
        impl.Debug(DebugLevel::Error, "Connect: the user id is not 1..128 bytes of valid UTF-8 without control characters");
        return false;
    }
    if (!auth.DisplayName.empty() && !IsValidName(auth.DisplayName, kMaxDisplayNameBytes)) {
        impl.Debug(DebugLevel::Error, "Connect: the display name is not 1..64 bytes of valid UTF-8 without control characters");
        return false;
    }
    if (!IsValidText(settings.appIdChat, kMaxAppIdBytes) || !IsValidText(settings.appVersion, kMaxVersionBytes)) {
        impl.Debug(DebugLevel::Error, "Connect: the app id or version is too long or not valid UTF-8");
        return false;
    }
    // Done only after every check has passed, so a refused Connect changes nothing. The reset
    // joins the old worker thread.
    impl.connection.reset();  // the previous connection, already ended
    impl.cause = ChatDisconnectCause::None;
    impl.disconnectRequested = false;
    impl.userId = auth.UserId;
    impl.displayNames.clear();
    if (!auth.DisplayName.empty()) impl.displayNames[auth.UserId] = auth.DisplayName;
    // Queued for Service, so no callback runs inside Connect, while the state itself moves now and
    // blocks a second Connect.
    impl.localChanges.push_back({ChatState::ConnectingToServer});
    impl.state = ChatState::ConnectingToServer;
    // The hello packet is encoded here and handed over; the worker sends it first once the
    // transport is up.
    impl.connection = std::make_unique<ChatConnection>(
        settings.host, settings.port, settings.connectTimeoutMs, EncodeOp(AuthenticateOp{settings.appIdChat, settings.appVersion, auth.UserId, auth.DisplayName, auth.Ticket}));
    return true;
}

void ChatClient::Service() {
    Impl& impl = *_impl;
    // The state already moved; the callback is what is due.
    while (!impl.localChanges.empty()) {
        const ChatState state = impl.localChanges.front().state;
        // Removed before the callback, which may itself call Disconnect and append to this queue.
        impl.localChanges.pop_front();
        impl.listener.OnChatStateChange(state);
    }
    if (!impl.connection) return;
    // In held mode operations leave once per Service. Those made in the callbacks below wait for
    // the next call.
    if (!impl.backgroundSending) impl.connection->Release();
    // A local queue keeps the connection's lock out of the callbacks, so they can post operations,
    // and keeps the loop intact if OnDisconnected calls Connect and replaces the connection.
    std::deque<WorkerReport> reports;
    impl.connection->Drain(reports);
    for (WorkerReport& report : reports) impl.Deliver(report);
}

void ChatClient::Disconnect(const ChatDisconnectCause cause) {
    Impl& impl = *_impl;
    // A second call while Disconnecting is ignored, so the first cause stays.
    if (!impl.connection || impl.state == ChatState::Disconnected || impl.state == ChatState::Disconnecting) return;
    impl.cause = cause;
    impl.disconnectRequested = true;
    impl.state = ChatState::Disconnecting;
    impl.localChanges.push_back({ChatState::Disconnecting});
    impl.connection->Release();  // what was made before the disconnect still goes out
    impl.connection->Close();
}

bool ChatClient::Subscribe(const std::vector<std::string>& channels, const std::int64_t fromMessageId,
                           const int historyCount) {
    Impl& impl = *_impl;
    if (!impl.Ready("Subscribe") || !impl.ValidNames(channels, "Subscribe")) return false;
    // The id travels as an unsigned 32-bit number, so 4294967295 is accepted and 4294967296
    // refused; the cast below then loses nothing.
    if (fromMessageId < 0 || fromMessageId > std::numeric_limits<std::uint32_t>::max() || historyCount < -1) {
        impl.Debug(DebugLevel::Error, "Subscribe: the message id must be 0..2^32-1 and the history count >= -1");
        return false;
    }
    SubscribeOp op{{}, static_cast<std::uint32_t>(fromMessageId), historyCount};
    for (const std::string& name : channels) op.channels.push_back(ChannelItem{name});
    return impl.Send(op);
}

bool ChatClient::Unsubscribe(const std::vector<std::string>& channels) {
    Impl& impl = *_impl;
    if (!impl.Ready("Unsubscribe") || !impl.ValidNames(channels, "Unsubscribe")) return false;
    UnsubscribeOp op;
    for (const std::string& name : channels) op.channels.push_back(ChannelItem{name});
    return impl.Send(op);
}

bool ChatClient::PublishMessage(const std::string& channelName, const std::string& message) {
    Impl& impl = *_impl;
    if (!impl.Ready("PublishMessage") || !impl.ValidNames({channelName}, "PublishMessage") ||
        !impl.ValidText(message, "PublishMessage")) {
        return false;
    }
    return impl.Send(PublishOp{channelName, message});
}

bool ChatClient::SendPrivateMessage(const std::string& target, const std::string& message) {
    Impl& impl = *_impl;
    if (!impl.Ready("SendPrivateMessage") || !impl.ValidText(message, "SendPrivateMessage")) return false;
    if (!IsValidName(target, kMaxUserIdBytes)) {
        impl.Debug(DebugLevel::Error, "SendPrivateMessage: invalid user id");
        return false;
    }
    return impl.Send(PrivateMessageOp{target, message});
}

bool ChatClient::SetOnlineStatus(const int status, const std::string* message) {
    Impl& impl = *_impl;
    if (!impl.Ready("SetOnlineStatus")) return false;
    if (message != nullptr && !impl.ValidText(*message, "SetOnlineStatus")) return false;
    // The flag tells a null pointer, sent as false with an empty text, from a pointer to an empty
    // string, sent as true.
    return impl.Send(SetStatusOp{status, message != nullptr, message != nullptr ? *message : std::string{}});
}

ChatState ChatClient::State() const { return _impl->state; }

bool ChatClient::CanChat() const { return _impl->state == ChatState::ConnectedToServer; }

ChatDisconnectCause ChatClient::DisconnectedCause() const { return _impl->cause; }

const std::string& ChatClient::UserId() const { return _impl->userId; }

// For an unknown user the reference returned is the argument itself, so it is valid only as long
// as that string is.
const std::string& ChatClient::DisplayNameOf(const std::string& userId) const {
    const auto it = _impl->displayNames.find(userId);
    return it == _impl->displayNames.end() ? userId : it->second;
}

// Refers to the live map, which Service changes while delivering events.
const std::map<std::string, ChatChannel>& ChatClient::PublicChannels() const { return _impl->channels; }

bool ChatClient::IsSubscribed(const std::string& channelName) const { return _impl->channels.contains(channelName); }

}  // namespace sa
