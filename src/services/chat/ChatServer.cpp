/*
 * Runs an ENet host on one thread and turns its connect, receive and disconnect events into calls
 * on the ChatService, which answers through Send, SendToMany and Drop on the same Impl. The
 * service knows a peer by a session number, which is kept in the ENet peer's data pointer. Once
 * started, the peer and deadline maps are used by that thread alone, so they need no lock. A peer
 * whose queue is full is only noted during a service call and dropped after the call returns,
 * because the service may be walking its own tables at that moment.
 */
#include "services/chat/ChatServer.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <unordered_map>
#include <vector>

#include <enet/enet.h>

#include "core/Log.h"
#include "net/chat/ChatLimits.h"
#include "net/chat/ChatProtocol.h"
#include "net/wire/Enet.h"
#include "services/budget/SendMeter.h"
#include "services/chat/ChatService.h"

namespace sa::chat {

namespace {

constexpr std::int64_t kDropGraceMs = 1000;  // a dropped peer gets this long to take its last packets
constexpr enet_uint32 kServiceWaitMs = 5;

// A steady clock, so setting the system time neither cuts a grace period short nor stretches it.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Gives 0 for a peer whose data was cleared; sessions count from 1, so 0 finds nothing in the
// maps.
SessionId SessionOf(const ENetPeer* peer) {
    return static_cast<SessionId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

}  // namespace

// Members are destroyed in reverse order, so the host goes before the ENet library object declared
// ahead of it.
struct ChatServer::Impl final : ChatOutbox {
    wire::EnetLibrary enet;
    wire::EnetHostPtr host;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    std::uint16_t port = 0;
    std::unique_ptr<ChatService> service;
    // A connected peer and what it still has queued.
    struct Link {
        ENetPeer* peer = nullptr;
        budget::SendMeter queued;
    };
    std::unordered_map<SessionId, Link> peers;
    // An entry also marks the session as being dropped: nothing more is sent to it and its packets
    // no longer reach the service.
    std::unordered_map<SessionId, std::int64_t> dropDeadlines;
    std::vector<SessionId> tooSlow;  // over their queue; dropped once the service call that found them ends
    std::size_t maxQueuedBytes = 0;
    SessionId nextSession = 1;

    // Written on the server's thread and read by Metrics from others, one by one, so a snapshot
    // can mix values from slightly different moments.
    std::atomic<std::uint64_t> packetsIn{0}, packetsOut{0}, bytesIn{0}, bytesOut{0}, peerCount{0};

    void Send(const SessionId session, const ChatEvent& event) override {
        const auto it = peers.find(session);
        if (it == peers.end()) return;
        SendEncoded(session, it->second, EncodeEvent(event));
    }

    // Encoded once; each recipient gets its own packet so it is counted against its own queue.
    void SendToMany(const std::span<const SessionId> sessions, const ChatEvent& event) override {
        if (sessions.empty()) return;
        const std::vector<char> bytes = EncodeEvent(event);
        for (const SessionId session : sessions) {
            if (const auto it = peers.find(session); it != peers.end()) SendEncoded(session, it->second, bytes);
        }
    }

    void SendEncoded(const SessionId session, Link& link, const std::vector<char>& bytes) {
        if (dropDeadlines.contains(session)) return;
        // The new event counts too: with a limit of 100000 and 99000 bytes queued, an event of
        // 1500 is not sent and the peer is noted. It may be noted several times before the service
        // call ends.
        if (link.queued.QueuedBytes() + bytes.size() > maxQueuedBytes) {
            tooSlow.push_back(session);
            return;
        }
        // An event ENet refuses is lost for this peer alone and is left out of the traffic
        // counters.
        if (!link.queued.Send(link.peer, wire::kReliableChannel, bytes, true)) return;
        ++packetsOut;
        bytesOut += bytes.size();
    }

    void Drop(const SessionId session, const ChatDisconnectCode code) override {
        const auto it = peers.find(session);
        if (it == peers.end()) return;
        // A peer too slow for its queue is cut off at once, which frees the queue; others get their
        // last packets first.
        if (code == ChatDisconnectCode::TooSlow) enet_peer_disconnect(it->second.peer, static_cast<enet_uint32>(code));
        else enet_peer_disconnect_later(it->second.peer, static_cast<enet_uint32>(code));
        // The session stays in peers until ENet reports the disconnect or the deadline passes, so
        // a drop at 5000 ms is forced from 6000 ms on.
        dropDeadlines[session] = NowMs() + kDropGraceMs;
    }

    void DropTooSlow() {
        // Dropping one peer tells its channel mates, which can push another over its limit, so
        // this runs until the list is empty. A session noted twice is skipped the second time, as
        // it has a deadline by then.
        while (!tooSlow.empty()) {
            const SessionId session = tooSlow.back();
            tooSlow.pop_back();
            if (!dropDeadlines.contains(session)) service->OnPeerTooSlow(session, NowMs());
        }
    }

    void OnConnect(ENetPeer* peer) {
        const SessionId session = nextSession++;
        peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(session));
        // Entered before the service hears of the peer, because the service may refuse it at once
        // and Drop has to find it here.
        peers[session].peer = peer;
        peerCount = peers.size();
        service->OnPeerConnected(session, wire::PeerAddress(peer), NowMs());
        DropTooSlow();
    }

    void OnReceive(ENetPeer* peer, ENetPacket* packet) {
        ++packetsIn;
        bytesIn += packet->dataLength;
        const SessionId session = SessionOf(peer);
        // Packets from a peer being dropped are still counted and destroyed, but the service has
        // already forgotten the session.
        if (!dropDeadlines.contains(session)) {
            service->OnPacket(session, {packet->data, packet->dataLength}, NowMs());
        }
        // The service reads straight from the packet's memory, so the packet can go only after
        // OnPacket has returned.
        enet_packet_destroy(packet);
        DropTooSlow();
    }

    void OnDisconnect(ENetPeer* peer) {
        const SessionId session = SessionOf(peer);
        // The service goes first: it takes the user out of the channels and tells the remaining
        // members. For a session it dropped itself, this does nothing.
        service->OnPeerDisconnected(session, NowMs());
        DropTooSlow();
        peers.erase(session);
        dropDeadlines.erase(session);
        peer->data = nullptr;
        peerCount = peers.size();
    }

    // Peers that did not leave within the grace after a drop are cut off.
    void ResetLateDrops(const std::int64_t now) {
        // Collected first, because erasing from the map inside the loop over it would invalidate
        // the iterator.
        std::vector<SessionId> late;
        for (const auto& [session, deadline] : dropDeadlines) {
            if (now >= deadline) late.push_back(session);
        }
        for (const SessionId session : late) {
            ENetPeer* peer = peers.at(session).peer;
            peer->data = nullptr;
            // ENet reports no disconnect event after a reset, so both entries are erased here. The
            // service needs no call, since it forgot the session before asking for the drop.
            enet_peer_reset(peer);
            peers.erase(session);
            dropDeadlines.erase(session);
        }
        peerCount = peers.size();
    }

    void Run() {
        while (!stopping) {
            ENetEvent event;
            enet_uint32 wait = kServiceWaitMs;
            // Only the first call waits, up to 5 ms; the following ones take what is already
            // there, so a quiet server still ticks regularly without spinning.
            while (enet_host_service(host.get(), &event, wait) > 0) {
                wait = 0;
                switch (event.type) {
                    case ENET_EVENT_TYPE_CONNECT: OnConnect(event.peer); break;
                    case ENET_EVENT_TYPE_RECEIVE: OnReceive(event.peer, event.packet); break;
                    case ENET_EVENT_TYPE_DISCONNECT: OnDisconnect(event.peer); break;
                    case ENET_EVENT_TYPE_NONE: break;
                }
            }
            const std::int64_t now = NowMs();
            service->Tick(now);
            // Tick sends as well, for example messages from other nodes, so it can leave slow
            // peers behind just as a packet can.
            DropTooSlow();
            ResetLateDrops(now);
        }
        Shutdown();
    }

    // Tells every peer the server is going, gives the notices a moment to leave, then closes.
    void Shutdown() {
        for (const auto& [session, link] : peers) {
            enet_peer_disconnect(link.peer, static_cast<enet_uint32>(ChatDisconnectCode::ServerShutdown));
        }
        const std::int64_t deadline = NowMs() + 200;
        ENetEvent event;
        // Ends when every peer has confirmed, after 200 ms, or when ENet reports an error. Packets
        // that still arrive are destroyed unread.
        while (!peers.empty() && NowMs() < deadline && enet_host_service(host.get(), &event, 10) >= 0) {
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) OnDisconnect(event.peer);
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
        peers.clear();  // before the host, so packets ENet frees last find their counts
        host.reset();
        dropDeadlines.clear();
        peerCount = 0;
    }
};

ChatServer::ChatServer() : _impl(std::make_unique<Impl>()) {}

ChatServer::~ChatServer() { Stop(); }

bool ChatServer::Start(const ChatServerOptions& options) {
    Impl& impl = *_impl;
    if (impl.running || !impl.enet.Ok()) return false;
    // A few spare peers so a full server can still tell a newcomer why it is refused.
    const std::size_t peerLimit = std::min<std::size_t>(options.service.limits.maxUsers + 16, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    // Two peers cannot be told apart beyond ENet's peer id range, which caps the limit; below it,
    // maxUsers of 100 gives 116 peers.
    impl.host = wire::CreateServerHost(options.bindAddress, options.port, peerLimit);
    if (!impl.host) {
        log::Error("!!! ChatServer ERROR !!! Cannot listen on {}:{}", options.bindAddress, options.port);
        return false;
    }
    // Bounds what ENet buffers per peer for received data that has not been delivered yet.
    impl.host->maximumWaitingData = 4 * kMaxPacketBytes;
    // A configured limit below kMaxPacketBytes is raised to it, so one packet of that size still
    // fits an empty queue.
    impl.maxQueuedBytes = std::max<std::size_t>(kMaxPacketBytes, options.service.limits.maxQueuedBytesPerPeer);
    impl.port = wire::BoundPort(impl.host.get());
    impl.service = std::make_unique<ChatService>(options.service, impl);
    impl.stopping = false;
    impl.running = true;
    // Started last, when the host, limits and service are in place, because from here on the
    // thread uses them without a lock.
    impl.thread = std::thread([&impl] { impl.Run(); });
    log::Info("[Chat] listening on {}:{}", options.bindAddress, impl.port);
    return true;
}

void ChatServer::Stop() {
    Impl& impl = *_impl;
    if (!impl.running) return;
    impl.stopping = true;
    // Shutdown runs on the server's thread, so the join returns once the peers are told and the
    // host is closed. Only then is running cleared, which keeps a new Start from meeting the old
    // thread.
    if (impl.thread.joinable()) impl.thread.join();
    impl.running = false;
    impl.port = 0;
    log::Info("[Chat] stopped");
}

bool ChatServer::Running() const { return _impl->running; }

std::uint16_t ChatServer::Port() const { return _impl->port; }

ChatServerMetrics ChatServer::Metrics() const {
    const Impl& impl = *_impl;
    ChatServerMetrics m;
    m.packetsIn = impl.packetsIn;
    m.packetsOut = impl.packetsOut;
    m.bytesIn = impl.bytesIn;
    m.bytesOut = impl.bytesOut;
    m.peers = impl.peerCount;
    // There is no service before the first successful Start. Afterwards it is kept through Stop,
    // so the last counters can still be read.
    if (!impl.service) return m;
    const ChatCounters& c = impl.service->Counters();
    m.connects = c.connects;
    m.refused = c.refused;
    m.dropped = c.dropped;
    m.malformed = c.malformed;
    m.rateLimited = c.rateLimited;
    m.published = c.published;
    m.privateMessages = c.privateMessages;
    m.users = c.users;
    m.channels = c.channels;
    m.bridgeUp = c.bridgeUp;
    m.bridgeIn = c.bridgeIn;
    m.bridgeOut = c.bridgeOut;
    m.bridgeFailures = c.bridgeFailures;
    return m;
}

}  // namespace sa::chat
