#include "services/rooms/RoomsServer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <unordered_map>

#include <pthread.h>
#include <sched.h>

#include "core/Log.h"
#include "net/wire/Enet.h"
#include "services/budget/SendMeter.h"
#include "services/rooms/PeerTable.h"
#include "services/rooms/RoomsRelay.h"

namespace sa::rooms {
namespace {

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr int64_t kFitEveryMs = 100;  // how often the peer table may shrink back
// An idle shard waits this long for a datagram before its timers run again; ENet's resends and
// pings need no finer clock.
constexpr enet_uint32 kIdleWaitMs = 2;
constexpr int kMaxServiceCallsPerPass = 8;
constexpr enet_uint32 kDatagramsPerServiceCall = 256;  // the most ENet reads from its socket in one call
// A paced shard reads its socket once per interval: room for every datagram a busy interval brings.
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;

// Pins the calling thread to one core, so shards on one machine do not share a core's caches.
void PinTo(const int cpu) {
    if (cpu < 0 || cpu >= CPU_SETSIZE) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0) log::Warning("[rooms] cannot pin the shard to core {}", cpu);
}

// True for a datagram of a connection not yet made (ENet sends those with no peer id).
bool IsConnectDatagram(const ENetHost& host) {
    if (host.receivedDataLength < sizeof(enet_uint16)) return false;
    enet_uint16 peerId = 0;
    std::memcpy(&peerId, host.receivedData, sizeof peerId);
    peerId = ENET_NET_TO_HOST_16(peerId);
    return (peerId & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK)) == ENET_PROTOCOL_MAXIMUM_PEER_ID;
}

// One ENet connection the relay knows, with what it still has queued in ENet.
struct Link {
    ENetPeer* peer = nullptr;
    budget::SendMeter queued;
};

}  // namespace

class RoomsServer::Impl {
public:
    bool Start(const RoomsServerOptions& options);
    void Stop();
    bool Running() const { return _thread.joinable(); }
    uint16_t Port() const { return _port; }
    RoomsServerMetrics Metrics() const;
    // From the chat service's thread: the relay's tickets guard themselves.
    bool ChatTicketValid(const std::string& userId, const std::string& ticket) const {
        return _relay && _relay->Tickets().Valid(userId, ticket);
    }

    // Connect datagrams from an address over its connection budget are dropped before ENet spends a
    // peer slot or a walk over its peers on them; traffic of connections already made goes through.
    static int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent* event);

private:
    void Loop();
    // Takes the events of what waits in the socket, waiting up to waitMs for the first; each of up to
    // maxCalls service calls reads a few hundred datagrams.
    void Receive(enet_uint32 waitMs, int maxCalls);
    void OnEvent(const ENetEvent& ev, int64_t now);
    void Deliver(RoomsRelay::Output out, int64_t now);
    // The peer cannot take what it is sent: cut off at once, its queue freed, its room keeping it
    // as if its link were lost.
    void DropSlow(SessionId session, Link& link, int64_t now);

    // The server whose loop runs on this thread, for the intercept callback (ENet gives it no user data).
    static thread_local Impl* serving;

    RoomsServerOptions _options;
    std::unique_ptr<wire::EnetLibrary> _library;
    wire::EnetHostPtr _host;
    uint16_t _port = 0;
    std::thread _thread;
    std::atomic<bool> _stop{false};
    std::unique_ptr<RoomsRelay> _relay;
    std::unordered_map<SessionId, Link> _links;
    std::atomic<uint64_t> _droppedSlow{0}, _datagramsOut{0}, _peerSlots{0};
    std::unique_ptr<PeerTable> _peerTable;
};

thread_local RoomsServer::Impl* RoomsServer::Impl::serving = nullptr;

bool RoomsServer::Impl::Start(const RoomsServerOptions& options) {
    if (Running()) return false;
    _options = options;
    _library = std::make_unique<wire::EnetLibrary>();
    if (!_library->Ok()) {
        log::Error("!!! RoomsServer ERROR !!! ENet did not initialise");
        return false;
    }
    _host = wire::CreateServerHost(options.bindAddress, options.port, options.maxPeers);
    if (!_host) {
        log::Error("!!! RoomsServer ERROR !!! cannot listen on {}:{}", options.bindAddress, options.port);
        return false;
    }
    // ENet itself ignores connects from an address over its share, before any slot or event is spent.
    _host->duplicatePeers = std::max<std::size_t>(1, options.maxConnectionsPerAddress);
    _peerTable = std::make_unique<PeerTable>(_host.get(), _host->peerCount);
    // The kernel caps these at its own limits; a smaller buffer only means drops under a burst.
    enet_socket_set_option(_host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(_host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    _port = wire::BoundPort(_host.get());
    _relay = std::make_unique<RoomsRelay>(options, std::random_device{}());
    _stop = false;
    log::Info("### RoomsServer ### listening on {}:{}", options.bindAddress, _port);
    _thread = std::thread([this] { Loop(); });
    return true;
}

void RoomsServer::Impl::Stop() {
    if (!_thread.joinable()) return;
    _stop = true;
    _thread.join();
    _links.clear();
    _relay->Tickets().Clear();
    _relay.reset();  // the node forgets this shard's rooms and players
    _peerTable.reset();
    _host.reset();
    _library.reset();
    log::Info("### RoomsServer ### stopped listening on {}:{}", _options.bindAddress, _port);
}

RoomsServerMetrics RoomsServer::Impl::Metrics() const {
    if (!_relay) return {};
    RoomsServerMetrics m = _relay->Metrics();
    m.droppedSlowPeers = _droppedSlow;
    m.droppedPeers += m.droppedSlowPeers;
    m.datagramsOut = _datagramsOut;
    m.peerSlots = _peerSlots;
    return m;
}

void RoomsServer::Impl::Loop() {
    serving = this;
    PinTo(_options.cpu);
    _host->intercept = &Impl::Intercept;
    const bool paced = _options.sendIntervalUs > 0;
    int64_t nextFitMs = 0;
    while (!_stop) {
        const int64_t passUs = NowUs();
        // Unpaced, the wait ends at the first datagram; paced, the pass takes all that waited in the socket.
        Receive(paced ? 0 : kIdleWaitMs, paced ? kMaxServiceCallsPerPass : 1);
        const int64_t now = NowMs();
        _relay->Tick(now);
        if (now >= nextFitMs) {
            _peerTable->Fit(_links.size());
            nextFitMs = now + kFitEveryMs;
        }
        Deliver(_relay->Take(), now);
        if (paced) {
            // One walk over the peers sends what the whole interval brought each receiver, in as few
            // datagrams as fit; until the next pass the thread sleeps instead of waking per datagram.
            enet_host_flush(_host.get());
            std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::microseconds(passUs + _options.sendIntervalUs)));
        }
        // Unpaced, the next service call sends what was queued before it waits.
        _datagramsOut = _host->totalSentPackets;
        _peerSlots = _peerTable->Slots();
    }
    for (const auto& [id, link] : _links) {
        enet_peer_disconnect(link.peer, static_cast<uint32_t>(wire::DisconnectCode::ServerShutdown));
    }
    enet_host_flush(_host.get());
    serving = nullptr;
}

void RoomsServer::Impl::Receive(const enet_uint32 waitMs, const int maxCalls) {
    ENetEvent ev;
    enet_uint32 received = _host->totalReceivedPackets;
    int got = enet_host_service(_host.get(), &ev, waitMs);
    // One service call reads a few hundred datagrams at most: call again while the last one read a
    // full batch (so more may wait; each call walks every peer twice), but not without end, so the
    // relay's timers run and its output leaves however busy the socket is.
    for (int calls = 1; got > 0; ++calls) {
        do {
            OnEvent(ev, NowMs());
        } while ((got = enet_host_check_events(_host.get(), &ev)) > 0);
        const enet_uint32 read = _host->totalReceivedPackets - received;
        if (calls >= maxCalls || read < kDatagramsPerServiceCall) break;
        received = _host->totalReceivedPackets;
        got = enet_host_service(_host.get(), &ev, 0);
    }
}

void RoomsServer::Impl::OnEvent(const ENetEvent& ev, int64_t now) {
    const auto id = reinterpret_cast<uintptr_t>(ev.peer->data);
    if (ev.type == ENET_EVENT_TYPE_CONNECT) {
        const SessionId session = _relay->Connect(wire::PeerAddress(ev.peer), now, ev.peer->address.host);
        if (session == 0) {
            ev.peer->data = nullptr;
            enet_peer_disconnect_now(ev.peer, static_cast<uint32_t>(wire::DisconnectCode::Refused));
            return;
        }
        ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(session));
        // A silent peer is dropped after a while, but not so soon that a short outage of its link ends it.
        enet_peer_timeout(ev.peer, 0, wire::kPeerTimeoutMinMs, wire::kPeerTimeoutMaxMs);
        wire::KeepUnreliableFlowing(ev.peer);
        _links[session].peer = ev.peer;
        _peerTable->Fit(_links.size());
    } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        if (_links.count(id) != 0) _relay->Receive(id, ev.packet->data, ev.packet->dataLength, now);
        enet_packet_destroy(ev.packet);
    } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
        // A client quitting says so in its disconnect, so its seat goes even if its leave was cut short.
        const bool chosen = ev.data == static_cast<uint32_t>(wire::DisconnectCode::ClientRequest);
        if (_links.erase(id) != 0) _relay->Disconnected(id, now, chosen);
    }
}

void RoomsServer::Impl::Deliver(RoomsRelay::Output out, int64_t now) {
    for (const auto& p : out.packets) {
        const auto it = _links.find(p.to);
        if (it == _links.end()) continue;
        Link& link = it->second;
        // Packets are counted against the peer's queue; a peer over it is dropped.
        if (link.queued.QueuedBytes() + p.bytes.size() > _options.maxQueuedBytesPerPeer) {
            DropSlow(p.to, link, now);
            continue;
        }
        link.queued.Send(link.peer, p.channel, p.bytes, p.channel == wire::kReliableChannel);
    }
    for (const auto& [session, code] : out.disconnects) {
        if (const auto it = _links.find(session); it != _links.end())
            enet_peer_disconnect_later(it->second.peer, static_cast<uint32_t>(code));
    }
}

void RoomsServer::Impl::DropSlow(SessionId session, Link& link, int64_t now) {
    ++_droppedSlow;
    if (_relay->MayLog(now)) log::Info("[rooms] dropped {}: cannot keep up ({} bytes queued)", wire::PeerAddress(link.peer),
                                       link.queued.QueuedBytes());
    ENetPeer* const peer = link.peer;
    peer->data = nullptr;
    _links.erase(session);
    // Like a lost link: the room keeps the player inactive for its time to live, if it has one.
    _relay->Disconnected(session, now);
    // A disconnect (not a later one) frees the queue at once instead of waiting for it to drain.
    enet_peer_disconnect(peer, static_cast<uint32_t>(wire::DisconnectCode::TooSlow));
}

int ENET_CALLBACK RoomsServer::Impl::Intercept(ENetHost* host, ENetEvent*) {
    if (serving == nullptr || !serving->_relay || !IsConnectDatagram(*host)) return 0;
    return serving->_relay->TurnsAway(host->receivedAddress.host, NowMs()) ? 1 : 0;
}

RoomsServer::RoomsServer() : _impl(std::make_unique<Impl>()) {}
RoomsServer::~RoomsServer() { Stop(); }
bool RoomsServer::Start(const RoomsServerOptions& options) { return _impl->Start(options); }
void RoomsServer::Stop() { _impl->Stop(); }
bool RoomsServer::Running() const { return _impl->Running(); }
uint16_t RoomsServer::Port() const { return _impl->Port(); }
RoomsServerMetrics RoomsServer::Metrics() const { return _impl->Metrics(); }
bool RoomsServer::ChatTicketValid(const std::string& userId, const std::string& ticket) const {
    return _impl->ChatTicketValid(userId, ticket);
}

}  // namespace sa::rooms
