#pragma once
// The chat service as the game sees it: a client with a listener. The client does its network work on
// its own worker thread; every callback is delivered on the thread that calls Service(), once a frame.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sa {

class DeploymentSettings;

// How much the client tells DebugReturn.
enum class DebugLevel { Off = 0, Error = 1, Warning = 2, Info = 3, All = 5 };

// Where a client is on its way in and out.
enum class ChatState {
    Uninitialized,     // never connected
    ConnectingToServer,
    Authenticating,    // transport up, waiting for the service to accept the user id
    ConnectedToServer, // authenticated: subscribe, publish and send privately
    Disconnecting,
    Disconnected,
};

// Why the last connection ended (read after OnDisconnected).
enum class ChatDisconnectCause {
    None,
    DisconnectByClientLogic,  // this client's own Disconnect
    DisconnectByServerLogic,  // the service shut down or dropped this client for breaking a rule
    ExceptionOnConnect,       // the server could not be reached or resolved
    ServerTimeout,            // the connection went silent
    InvalidAuthentication,    // wrong app id or an unacceptable user id
    DuplicateUserId,          // the same user id connected again elsewhere and took over
    ServerFull,
};

enum class ConnectionProtocol { Udp };

// Where the chat service is and how this app identifies itself there.
struct ChatAppSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 5056;
    std::string appIdChat;    // the app's identity on the chat service (a deployment setting)
    std::string appVersion;   // the game version string
    int connectTimeoutMs = 5000;  // an unanswered connect ends with ExceptionOnConnect after this
};

// The chat settings derived from the rooms service's: the chat server sits on the rooms server's
// host (roomsAddress is "host:port" or a bare host) on port 5056, under the rooms app id. A deployment
// settings file may override each: "chat.host", "chat.port", "chat.app_id".
ChatAppSettings DeriveChatAppSettings(const std::string& roomsAddress, const std::string& roomsAppId,
                                      const std::string& appVersion, const DeploymentSettings* deployment = nullptr);

// Who the client is on the chat service: the user id is the rooms user id, the identity that messages
// and private messages go by; the display name is only shown to the others (empty: the user id).
struct AuthenticationValues {
    std::string UserId;
    std::string DisplayName;
    std::string Ticket;  // from the rooms connection of that user id; a secret
};

// A subscribed public channel as the client knows it.
struct ChatChannel {
    std::string Name;
    std::int64_t LastMessageId = 0;  // id of the newest message received on it; 0 before any
};

// The callbacks of a chat client; all run inside ChatClient::Service().
class IChatClientListener {
public:
    virtual ~IChatClientListener() = default;

    virtual void DebugReturn(DebugLevel level, const std::string& message) = 0;
    virtual void OnDisconnected() = 0;
    virtual void OnConnected() = 0;
    virtual void OnChatStateChange(ChatState state) = 0;
    // senders[i] wrote messages[i]; a channel's history arrives as one call after subscribing.
    virtual void OnGetMessages(const std::string& channelName, const std::vector<std::string>& senders,
                               const std::vector<std::string>& messages) = 0;
    // Both the target and the sender (as its copy) receive a private message.
    virtual void OnPrivateMessage(const std::string& sender, const std::string& message,
                                  const std::string& channelName) = 0;
    virtual void OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) = 0;
    virtual void OnUnsubscribed(const std::vector<std::string>& channels) = 0;
    virtual void OnStatusUpdate(const std::string& user, int status, bool gotMessage, const std::string& message) = 0;
    virtual void OnUserSubscribed(const std::string& channel, const std::string& user) = 0;
    virtual void OnUserUnsubscribed(const std::string& channel, const std::string& user) = 0;
};

// A connection to the chat service. Call every method, and Service(), from one thread (the main
// loop). Operations return false, and say why through DebugReturn, when the state does not allow them.
class ChatClient {
public:
    explicit ChatClient(IChatClientListener& listener, ConnectionProtocol protocol = ConnectionProtocol::Udp);
    ~ChatClient();  // disconnects (by client logic) and ends the worker
    ChatClient(const ChatClient&) = delete;
    ChatClient& operator=(const ChatClient&) = delete;

    // On (the default): the worker sends each operation as soon as it is made. Off: operations wait for
    // the next Service() call and the worker sends them then.
    void SetUseBackgroundWorkerForSending(bool enabled);
    bool UseBackgroundWorkerForSending() const;

    DebugLevel GetDebugOut() const;
    void SetDebugOut(DebugLevel level);

    // Starts connecting and authenticating as auth.UserId. False when already connected or connecting,
    // or when the user id is not 1..128 bytes (the display name 0..64) of valid UTF-8 without control
    // characters.
    bool Connect(const ChatAppSettings& settings, const AuthenticationValues& auth);
    // Delivers every callback that arrived since the last call, on this thread, in arrival order.
    void Service();
    // Ends the connection; OnDisconnected follows from Service().
    void Disconnect(ChatDisconnectCause cause = ChatDisconnectCause::DisconnectByClientLogic);

    // History per channel: of the kept messages with an id above fromMessageId, the last
    // historyCount (-1: all the service keeps, 0: none).
    bool Subscribe(const std::vector<std::string>& channels, std::int64_t fromMessageId = 0, int historyCount = -1);
    bool Unsubscribe(const std::vector<std::string>& channels);
    bool PublishMessage(const std::string& channelName, const std::string& message);
    bool SendPrivateMessage(const std::string& target, const std::string& message);
    // Tells the users sharing a channel with this one its status (and a message when given).
    bool SetOnlineStatus(int status, const std::string* message = nullptr);

    ChatState State() const;
    bool CanChat() const;  // connected and authenticated
    ChatDisconnectCause DisconnectedCause() const;
    const std::string& UserId() const;
    // The name a user's messages came with (this client's own included), else the user id itself.
    const std::string& DisplayNameOf(const std::string& userId) const;
    // The public channels the service confirmed, by name.
    const std::map<std::string, ChatChannel>& PublicChannels() const;
    bool IsSubscribed(const std::string& channelName) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace sa
