/*
 * Runs one ENet chat connection on its own thread. The constructor starts Run, which connects,
 * puts the hello packet at the head of the queue and then pumps until the end. The owner and the
 * worker meet in the packet and report queues, guarded by _mutex, and in the _quit and
 * _closeRequested flags. Packets go in through Post, and reports come out through Drain in the
 * order they were made, ConnectionEnded being the last.
 */
#include "net/chat/ChatConnection.h"

#include <chrono>

#include <enet/enet.h>

#include "net/chat/ChatLimits.h"
#include "net/chat/ChatProtocol.h"

namespace sa::chat {

namespace {

constexpr std::int64_t kCloseTimeoutMs = 300;
// Also the longest idle wait in one round before the worker looks at its queue and flags again.
constexpr enet_uint32 kPollMs = 2;

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What a disconnect value from the server means to the game.
ChatDisconnectCause CauseOf(const enet_uint32 code) {
    switch (static_cast<ChatDisconnectCode>(code)) {
        case ChatDisconnectCode::None: return ChatDisconnectCause::ServerTimeout;  // ENet's own timeout
        case ChatDisconnectCode::WrongAppId:
        case ChatDisconnectCode::NotAuthenticated: return ChatDisconnectCause::InvalidAuthentication;
        case ChatDisconnectCode::ReplacedByNewer: return ChatDisconnectCause::DuplicateUserId;
        case ChatDisconnectCode::ServerFull: return ChatDisconnectCause::ServerFull;
        case ChatDisconnectCode::ClientLogic: return ChatDisconnectCause::DisconnectByClientLogic;
        default: return ChatDisconnectCause::DisconnectByServerLogic;
    }
}

}  // namespace

ChatConnection::ChatConnection(std::string host, const std::uint16_t port, const int connectTimeoutMs,
                               std::vector<char> hello)
    : _host(std::move(host)), _port(port), _connectTimeoutMs(connectTimeoutMs), _hello(std::move(hello)) {
    // Started in the body, after the initializers above, because Run reads those members.
    _thread = std::thread([this] { Run(); });
}

ChatConnection::~ChatConnection() {
    // The polling loops see the flag without being woken, so on an open connection the join waits
    // for the close, about 300 ms at most.
    _quit = true;
    if (_thread.joinable()) _thread.join();
}

void ChatConnection::Post(std::vector<char> packet, const bool hold) {
    const std::lock_guard lock(_mutex);
    (hold ? _held : _outgoing).push_back(std::move(packet));
}

void ChatConnection::Release() {
    const std::lock_guard lock(_mutex);
    // Appended in order, so held packets keep the sequence in which they were posted.
    for (auto& packet : _held) _outgoing.push_back(std::move(packet));
    _held.clear();
}

void ChatConnection::Close() { _closeRequested = true; }

void ChatConnection::Drain(std::deque<WorkerReport>& out) {
    const std::lock_guard lock(_mutex);
    for (auto& report : _reports) out.push_back(std::move(report));
    _reports.clear();
}

void ChatConnection::Report(WorkerReport report) {
    const std::lock_guard lock(_mutex);
    if (_ended) return;  // nothing follows the end of a connection
    // Latched under the lock: the owner gets one end per connection, whichever path reports it
    // first.
    _ended = std::holds_alternative<ConnectionEnded>(report);
    _reports.push_back(std::move(report));
}

void ChatConnection::Run() {
    // Owns the host until Run returns, so the peer stays usable through Pump and the close.
    wire::EnetHostPtr owned = _enet.Ok() ? wire::CreateClientHost() : nullptr;
    ENetHost* host = owned.get();
    if (host == nullptr) {
        Report(WorkerDebug{DebugLevel::Error, "Cannot open a socket for the chat connection"});
        Report(ConnectionEnded{ChatDisconnectCause::ExceptionOnConnect});
        return;
    }
    ENetPeer* peer = nullptr;
    if (ConnectTransport(host, peer)) {
        Report(TransportUp{});
        {
            const std::lock_guard lock(_mutex);
            // Goes ahead of whatever was posted meanwhile, so that authentication is the first
            // operation sent.
            _outgoing.insert(_outgoing.begin(), std::move(_hello));
        }
        Pump(host, peer);
    }
}

bool ChatConnection::ConnectTransport(ENetHost* host, ENetPeer*& peer) {
    ENetAddress address{};
    // Name lookup blocks, and neither flag is looked at until it returns.
    if (enet_address_set_host(&address, _host.c_str()) != 0) {
        Report(WorkerDebug{DebugLevel::Error, "Cannot resolve the chat server's host \"" + _host + "\""});
        Report(ConnectionEnded{ChatDisconnectCause::ExceptionOnConnect});
        return false;
    }
    address.port = _port;
    // This only begins the handshake; the loop below has to service the host until ENet reports
    // the connect event.
    peer = enet_host_connect(host, &address, wire::kChannelCount, 0);
    if (peer == nullptr) {
        Report(ConnectionEnded{ChatDisconnectCause::ExceptionOnConnect});
        return false;
    }
    const std::int64_t deadline = NowMs() + _connectTimeoutMs;
    while (!_quit && !_closeRequested && NowMs() < deadline) {
        ENetEvent event;
        const int result = enet_host_service(host, &event, kPollMs);
        if (result > 0 && event.type == ENET_EVENT_TYPE_CONNECT) return true;
        if (result < 0 || (result > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT)) break;
    }
    // Drops the peer at once without waiting for the other side, since no connection came up to be
    // closed in order.
    enet_peer_reset(peer);
    Report(ConnectionEnded{_closeRequested || _quit ? ChatDisconnectCause::DisconnectByClientLogic
                                                    : ChatDisconnectCause::ExceptionOnConnect});
    return false;
}

void ChatConnection::Pump(ENetHost* host, ENetPeer* peer) {
    while (!_quit) {
        // Queued before servicing, so the same round can put the packets on the wire.
        SendQueued(peer);
        if (_closeRequested) return CloseTransport(host, peer, true);
        ENetEvent event;
        int result = enet_host_service(host, &event, kPollMs);
        while (result > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                // The events are reported after the packet is destroyed, so they must not point
                // into its data.
                std::optional<std::vector<ChatEvent>> decoded =
                    DecodeEvents({event.packet->data, event.packet->dataLength});
                enet_packet_destroy(event.packet);
                if (decoded) {
                    for (ChatEvent& e : *decoded) Report(std::move(e));
                } else {
                    Report(WorkerDebug{DebugLevel::Error, "Ignored a malformed packet from the chat server"});
                }
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                return Report(ConnectionEnded{CauseOf(event.data)});
            }
            result = enet_host_check_events(host, &event);
        }
        if (result < 0) return Report(ConnectionEnded{ChatDisconnectCause::ServerTimeout});
    }
    // Reached when the object is being destroyed, so no end is reported: nobody will drain it.
    CloseTransport(host, peer, false);
}

void ChatConnection::SendQueued(ENetPeer* peer) {
    // Swapped out so that the lock is not held while sending and Post is not kept waiting.
    std::vector<std::vector<char>> outgoing;
    {
        const std::lock_guard lock(_mutex);
        outgoing.swap(_outgoing);
    }
    for (const auto& bytes : outgoing) wire::SendBytes(peer, wire::kReliableChannel, bytes);
}

// Lets queued operations leave first, then waits briefly for the server to acknowledge the close.
void ChatConnection::CloseTransport(ENetHost* host, ENetPeer* peer, const bool reportEnd) {
    enet_peer_disconnect_later(peer, static_cast<enet_uint32>(ChatDisconnectCode::ClientLogic));
    const std::int64_t deadline = NowMs() + kCloseTimeoutMs;
    bool closed = false;
    while (!closed && NowMs() < deadline) {
        ENetEvent event;
        const int result = enet_host_service(host, &event, kPollMs);
        if (result < 0) break;
        // Late messages are dropped, but each packet still has to be freed.
        if (result > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        closed = result > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT;
    }
    // Without an answer in time the peer is dropped locally, and a requested end report is made
    // just the same.
    if (!closed) enet_peer_reset(peer);
    if (reportEnd) Report(ConnectionEnded{ChatDisconnectCause::DisconnectByClientLogic});
}

}  // namespace sa::chat
