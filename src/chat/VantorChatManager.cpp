/*
 * Joins the game to one chat client and spreads what that client reports. Requests go down to the
 * ChatClient, which gets this object as its listener; the listener methods pass reports on as
 * events, several of which ChatUI subscribes to. Joining a room stores its name and connects,
 * OnConnected subscribes to that name, and OnSubscribed shows the panel. Update has to keep
 * servicing the client meanwhile.
 */
#include "chat/VantorChatManager.h"

#include "chat/ChatUI.h"
#include "core/Log.h"
#include "platform/engine.h"

namespace sa {

Ref<VantorChatManager> VantorChatManager::_instance;

namespace {
// Built on first use, so settings can be stored before a manager exists. Awake copies them, so a
// later change does not reach a manager already awake.
ChatAppSettings& SettingsSlot() {
    static ChatAppSettings settings;
    return settings;
}
// CurrentUserId returns a reference, so its fallback has to outlive the call.
const std::string kNoUser;
}  // namespace

VantorChatManager::~VantorChatManager() = default;

void VantorChatManager::UseAppSettings(ChatAppSettings settings) { SettingsSlot() = std::move(settings); }

VantorChatManager* VantorChatManager::Instance() { return _instance.get(); }

// Changes this manager's own copy: call it after Awake, which overwrites the whole copy, and
// before Connect, which hands it to the client.
void VantorChatManager::UseChatService(const std::string& host, const std::uint16_t port, const std::string& appId) {
    _chatAppSettings.host = host;
    _chatAppSettings.port = port;
    _chatAppSettings.appIdChat = appId;
}

const std::string& VantorChatManager::CurrentUserId() const { return _chatClient ? _chatClient->UserId() : kNoUser; }

// Without a client the caller's own string comes back by reference, valid only as long as that
// argument lives.
const std::string& VantorChatManager::DisplayNameOf(const std::string& p_userId) const {
    return _chatClient ? _chatClient->DisplayNameOf(p_userId) : p_userId;
}

void VantorChatManager::Awake() {
    // A second manager removes its whole object, panel included, and returns before it touches the
    // shared instance or takes any settings.
    if (_instance && _instance.get() != this) {
        Destroy(&gameObject());
        return;
    }
    _instance = this;
    _chatAppSettings = SettingsSlot();
    for (const Transform* child : transform().children()) {
        if (child->gameObject().name() == "ChatUI") {
            _chatUIGObj = child->gameObject().GetComponent<ChatUI>();
            break;
        }
    }
}

void VantorChatManager::Update() {
    if (_chatClient) _chatClient->Service();
}

void VantorChatManager::OnDestroy() {
    if (_chatClient) _chatClient->Disconnect(ChatDisconnectCause::DisconnectByClientLogic);
}

void VantorChatManager::OnApplicationQuit() {
    if (_chatClient) _chatClient->Disconnect(ChatDisconnectCause::DisconnectByClientLogic);
}

void VantorChatManager::OnJoinedRoomHandler(const std::string& p_userId, const std::string& p_nickname,
                                            const std::string& p_roomName) {
    _userName = p_nickname;
    _roomName = p_roomName;
    Connect(p_userId, p_nickname);
}

void VantorChatManager::OnRoomsDisconnectedHandler() { Disconnect(); }

void VantorChatManager::Connect(const std::string& p_userId, const std::string& p_displayName) {
    log::Info("### Connect ### Connecting to Vantor Chat with user \"{}\".", p_displayName);
    // A new client on every connect; the old one (if any) ends with it.
    _chatClient = std::make_unique<ChatClient>(*this, ConnectionProtocol::Udp);
    _chatClient->SetUseBackgroundWorkerForSending(true);
    _chatClient->Connect(_chatAppSettings, AuthenticationValues{p_userId, p_displayName, _chatTicket});
}

// Hides the panel at once instead of waiting for OnDisconnected. The client object is kept, so
// Update goes on servicing it.
void VantorChatManager::Disconnect() {
    log::Info("### Disconnect ### Disconnected from Vantor Chat.");
    if (_chatClient) _chatClient->Disconnect(ChatDisconnectCause::DisconnectByClientLogic);
    ToggleChat(false);
}

// Switches the whole panel object, live-chat button included, whereas ChatUI itself opens and
// closes just the window inside it.
void VantorChatManager::ToggleChat(const bool p_enabled) {
    log::Info("### ToggleChat ### Chat {}.", p_enabled ? "enabled" : "disabled");
    if (_chatUIGObj) _chatUIGObj->gameObject().SetActive(p_enabled);
}

// False without a client as well, which is why methods that check it first may then use
// _chatClient untested.
bool VantorChatManager::IsSubscribed(const std::string& channelName) const {
    return _chatClient && _chatClient->IsSubscribed(channelName);
}

void VantorChatManager::SubscribeToChannel(const std::string& p_channelName) {
    log::Info("### SubscribeToChannel ### Subscribing to channel \"{}\".", p_channelName);
    if (IsSubscribed(p_channelName)) {
        log::Error("!!! SendMessage ERROR !!! Trying to subscribe to a channel that the user is already subscribed!");
        return;
    }
    // Remembered even when there is no client yet, so the next OnConnected subscribes to it.
    _roomName = p_channelName;
    if (_chatClient) _chatClient->Subscribe({p_channelName}, 0, -1);
}

void VantorChatManager::UnsubscribeFromChannel(const std::string& p_channelName) {
    log::Info("### UnsubscribeFromChannel ### Unsubscribing from channel \"{}\".", p_channelName);
    if (!IsSubscribed(p_channelName)) {
        log::Error("!!! SendMessage ERROR !!! Trying to unsubscribe from a channel that the user is not subscribed!");
        return;
    }
    _chatClient->Unsubscribe({p_channelName});
}

// Logs the names that are not subscribed and passes on the rest: given "a" and "b" with only "a"
// subscribed, the client is asked to unsubscribe from "a" and "b" is logged.
void VantorChatManager::UnsubscribeFromChannels(const std::vector<std::string>& p_channelNameCollection) {
    std::vector<std::string> subscribed;
    for (const std::string& name : p_channelNameCollection) {
        if (IsSubscribed(name)) {
            subscribed.push_back(name);
        } else {
            log::Error("!!! SendMessage ERROR !!! Trying to unsubscribe from channel (\"{}\") but the user is not subscribed to it!", name);
        }
    }
    if (_chatClient) _chatClient->Unsubscribe(subscribed);
}

// A refused message is only logged and the caller is not told; ChatUI clears its text field either
// way.
void VantorChatManager::SendMessageToChannel(const std::string& p_channelName, const std::string& p_message) {
    if (!IsSubscribed(p_channelName)) {
        log::Error("!!! SendMessage ERROR !!! Trying to send a message to a channel that the user is not subscribed!");
        return;
    }
    _chatClient->PublishMessage(p_channelName, p_message);
}

void VantorChatManager::SendPrivateMessageToUser(const std::string& p_user, const std::string& p_message) {
    if (_chatClient) _chatClient->SendPrivateMessage(p_user, p_message);
}

// ---- listener ---------------------------------------------------------------------------------

void VantorChatManager::DebugReturn(const DebugLevel level, const std::string& message) {
    OnDebugReturnCallback.Invoke(level, message);
}

void VantorChatManager::OnDisconnected() { OnDisconnectedCallback.Invoke(); }

// Listeners hear of the connection first. The channel is the name left by OnJoinedRoomHandler or
// SubscribeToChannel, whichever ran last.
void VantorChatManager::OnConnected() {
    OnConnectedCallback.Invoke();
    SubscribeToChannel(_roomName);
}

void VantorChatManager::OnChatStateChange(const ChatState state) { OnChatStateChangeCallback.Invoke(state); }

// The two lists run in parallel: senders[i], a user id, wrote messages[i]. ChatUI stops at the end
// of the shorter one.
void VantorChatManager::OnGetMessages(const std::string& channelName, const std::vector<std::string>& senders,
                                      const std::vector<std::string>& messages) {
    OnGetMessagesCallback.Invoke(channelName, senders, messages);
}

void VantorChatManager::OnPrivateMessage(const std::string& sender, const std::string& message, const std::string& channelName) {
    OnPrivateMessageCallback.Invoke(sender, message, channelName);
}

void VantorChatManager::OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) {
    log::Info("### OnSubscribed ###");
    if (OnSubscribedCallback.ListenerCount() > 0) {
        log::Info("### OnSubscribedCallback ###");
        OnSubscribedCallback.Invoke(channels, results);
    }
    // Runs after the listeners, so ChatUI's handler has enabled the button by the time the panel
    // shows. It also undoes the hiding done by Disconnect.
    ToggleChat(true);
}

// The panel object stays active here; ChatUI answers by closing its window and disabling its
// button.
void VantorChatManager::OnUnsubscribed(const std::vector<std::string>& channels) { OnUnsubscribedCallback.Invoke(channels); }

// ChatUI adds no listener for this event or for the two user events below.
void VantorChatManager::OnStatusUpdate(const std::string& user, const int status, const bool gotMessage, const std::string& message) {
    OnStatusUpdateCallback.Invoke(user, status, gotMessage, message);
}

void VantorChatManager::OnUserSubscribed(const std::string& channel, const std::string& user) {
    OnUserSubscribedCallback.Invoke(channel, user);
}

void VantorChatManager::OnUserUnsubscribed(const std::string& channel, const std::string& user) {
    OnUserUnsubscribedCallback.Invoke(channel, user);
}

}  // namespace sa
