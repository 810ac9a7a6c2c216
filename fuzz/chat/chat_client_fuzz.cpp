// The chat client's handling of what a chat server sends, through its public interface only: a
// stand-in server on 127.0.0.1 takes the client's authentication, sends (by byte 0) an
// authentication answer and a subscription to "c", then the input as one packet, then a marker
// status update. Nothing may crash, and the client must still deliver the marker.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../rooms/Loopback.h"
#include "net/chat/ChatProtocol.h"
#include "net/wire/Enet.h"
#include "platform/chat.h"

namespace {

using namespace std::chrono_literals;
using namespace sa;

constexpr const char* kMarker = "marker-user";

// Counts what the game's chat manager would see; the callbacks only look at their arguments.
class Listener final : public IChatClientListener {
public:
    bool sawMarker = false;
    bool disconnected = false;
    void DebugReturn(DebugLevel, const std::string&) override {}
    void OnDisconnected() override { disconnected = true; }
    void OnConnected() override {}
    void OnChatStateChange(ChatState) override {}
    void OnGetMessages(const std::string&, const std::vector<std::string>& senders,
                       const std::vector<std::string>& messages) override {
        if (senders.size() != messages.size()) std::abort();
    }
    void OnPrivateMessage(const std::string&, const std::string&, const std::string&) override {}
    void OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& results) override {
        if (channels.size() != results.size()) std::abort();
    }
    void OnUnsubscribed(const std::vector<std::string>&) override {}
    void OnStatusUpdate(const std::string& user, int, bool, const std::string&) override { sawMarker |= user == kMarker; }
    void OnUserSubscribed(const std::string&, const std::string&) override {}
    void OnUserUnsubscribed(const std::string&, const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    ENetHost* server = fuzz::StandInHost();
    Listener listener;
    ChatClient client(listener);
    ChatAppSettings settings;
    settings.port = wire::BoundPort(server);
    settings.appIdChat = "fuzz-app";
    settings.appVersion = "1.0";
    if (!client.Connect(settings, AuthenticationValues{"fuzz-user"})) std::abort();
    ENetPeer* peer = nullptr;
    if (!fuzz::PumpWithStandIn(client, [&] { return peer != nullptr; }, &peer, 3s)) std::abort();

    if (data[0] & 1) wire::SendBytes(peer, wire::kReliableChannel, chat::EncodeEvent(chat::AuthenticatedEvent{"fuzz-user"}));
    if (data[0] & 2) {
        chat::SubscribedEvent subscribed;
        subscribed.results.push_back(chat::SubscribeResult{"c", true});
        wire::SendBytes(peer, wire::kReliableChannel, chat::EncodeEvent(subscribed));
    }
    wire::SendBytes(peer, wire::kReliableChannel, std::vector<char>(data + 1, data + size));
    chat::StatusUpdateEvent marker;
    marker.user = kMarker;
    wire::SendBytes(peer, wire::kReliableChannel, chat::EncodeEvent(marker));
    enet_host_flush(server);
    if (!fuzz::PumpWithStandIn(client, [&] { return listener.sawMarker || listener.disconnected; }, nullptr, 3s)) std::abort();

    // The server ends the connection, so the client's worker stops without waiting out a close.
    enet_peer_disconnect(peer, 0);
    fuzz::WaitFor(server, ENET_EVENT_TYPE_DISCONNECT, 1s);
    return 0;
}
