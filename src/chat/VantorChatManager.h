#pragma once
// The match's chat client: once the player is in a room it connects to the chat service under the
// player's nickname and subscribes to the channel named after the room; it services the client every
// frame, re-raises every chat callback for the chat panel, and guards sends by the channel state.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UiEvent.h"
#include "platform/chat.h"
#include "platform/engine_component.h"
#include "platform/engine_object.h"

namespace sa {

class ChatUI;

class VantorChatManager : public Component, public IChatClientListener {
public:
    UiEvent<DebugLevel, const std::string&> OnDebugReturnCallback;
    UiEvent<> OnConnectedCallback;
    UiEvent<> OnDisconnectedCallback;
    UiEvent<ChatState> OnChatStateChangeCallback;
    UiEvent<const std::string&, const std::vector<std::string>&, const std::vector<std::string>&> OnGetMessagesCallback;
    UiEvent<const std::string&, const std::string&, const std::string&> OnPrivateMessageCallback;
    UiEvent<const std::vector<std::string>&, const std::vector<bool>&> OnSubscribedCallback;
    UiEvent<const std::vector<std::string>&> OnUnsubscribedCallback;
    UiEvent<const std::string&, int, bool, const std::string&> OnStatusUpdateCallback;
    UiEvent<const std::string&, const std::string&> OnUserSubscribedCallback;
    UiEvent<const std::string&, const std::string&> OnUserUnsubscribedCallback;

    VantorChatManager() = default;
    VantorChatManager(const VantorChatManager&) = delete;
    ~VantorChatManager() override;

    // The chat settings, derived from the rooms service's at start-up (DeriveChatAppSettings); every
    // wrapper created afterwards takes them.
    static void UseAppSettings(ChatAppSettings settings);
    // The live wrapper, or none (a destroyed one counts as none).
    static VantorChatManager* Instance();

    // Points this wrapper at a chat service found after it woke (the one started beside an embedded
    // rooms service); the next Connect goes there. The game version is kept.
    void UseChatService(const std::string& host, std::uint16_t port, const std::string& appId);
    // The rooms connection's proof of its user id, presented on the next Connect.
    void UseChatTicket(std::string p_ticket) { _chatTicket = std::move(p_ticket); }
    // False while no chat service is known (no app id to present there).
    bool HasChatService() const { return !_chatAppSettings.appIdChat.empty(); }

    const std::string& CurrentUserId() const;
    // The name to show for a user id: the one its messages came with, else the id itself.
    const std::string& DisplayNameOf(const std::string& p_userId) const;
    const std::string& CurrentChannelName() const { return _roomName; }
    ChatClient* Client() const { return _chatClient.get(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    // The room-entry component's events: the joined room (this player's rooms user id, its
    // nickname, the room name), and the end of the rooms connection. The chat identity is the user
    // id, which the rooms service gives one connection only; the nickname is only shown.
    void OnJoinedRoomHandler(const std::string& p_userId, const std::string& p_nickname, const std::string& p_roomName);
    void OnRoomsDisconnectedHandler();

    void Connect(const std::string& p_userId, const std::string& p_displayName);
    void Disconnect();
    void ToggleChat(bool p_enabled);
    void SubscribeToChannel(const std::string& p_channelName);
    void UnsubscribeFromChannel(const std::string& p_channelName);
    void UnsubscribeFromChannels(const std::vector<std::string>& p_channelNameCollection);
    void SendMessageToChannel(const std::string& p_channelName, const std::string& p_message);
    void SendPrivateMessageToUser(const std::string& p_user, const std::string& p_message);

    // The chat client's listener.
    void DebugReturn(DebugLevel level, const std::string& message) override;
    void OnDisconnected() override;
    void OnConnected() override;
    void OnChatStateChange(ChatState state) override;
    void OnGetMessages(const std::string& channelName, const std::vector<std::string>& senders,
                       const std::vector<std::string>& messages) override;
    void OnPrivateMessage(const std::string& sender, const std::string& message, const std::string& channelName) override;
    void OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) override;
    void OnUnsubscribed(const std::vector<std::string>& channels) override;
    void OnStatusUpdate(const std::string& user, int status, bool gotMessage, const std::string& message) override;
    void OnUserSubscribed(const std::string& channel, const std::string& user) override;
    void OnUserUnsubscribed(const std::string& channel, const std::string& user) override;

private:
    bool IsSubscribed(const std::string& channelName) const;

    static Ref<VantorChatManager> _instance;
    std::unique_ptr<ChatClient> _chatClient;
    ChatAppSettings _chatAppSettings;
    std::string _userName;
    std::string _roomName;
    std::string _chatTicket;  // a secret: never logged
    Ref<ChatUI> _chatUIGObj;
};

}  // namespace sa
