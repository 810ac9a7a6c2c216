/*
 * Connects clients to a RoomsRelay through queues in memory instead of sockets. What a client
 * sends waits in its transport's outbox, moves to the shared inbound list on Flush, and reaches
 * the relay at the next Pump, which puts the answers in each client's inbox for Poll to hand out.
 * The transports share one Core, whose queues have no lock, so clients and Pump must run on the
 * same thread.
 */
#include "services/rooms/LocalRooms.h"

#include <deque>
#include <unordered_map>
#include <utility>

#include "services/rooms/RoomsRelay.h"

namespace sa::rooms {

// One in-process connection's mailbox: what the service sent it, in order.
struct LocalEndpoint {
    std::deque<TransportEvent> inbox;
};

struct LocalRooms::Core {
    Core(const RoomsServerOptions& options, uint64_t seed, std::function<int64_t()> clock)
        : relay(options, seed), clockMs(std::move(clock)) {}

    // Client traffic in flush order; no bytes with close set: the connection ends there.
    struct Inbound {
        SessionId from = 0;
        std::vector<char> bytes;
        bool close = false;
    };

    RoomsRelay relay;
    std::function<int64_t()> clockMs;
    // Points into the transports without owning them: a transport takes its entry out in Close,
    // which its destructor calls, so no entry outlives its inbox.
    std::unordered_map<SessionId, LocalEndpoint*> endpoints;
    std::vector<Inbound> inbound;

    void Pump() {
        // One reading of the clock serves the whole pass, so every packet and timer in it sees the
        // same time.
        const int64_t now = clockMs();
        // Handling a packet never adds to `inbound` (only clients do), so this walk is stable.
        for (Inbound& in : std::exchange(inbound, {})) {
            if (in.close) {
                endpoints.erase(in.from);
                relay.Disconnected(in.from, now);
            } else {
                relay.Receive(in.from, in.bytes.data(), in.bytes.size(), now);
            }
        }
        // Runs after the inbound traffic and before Take, so answers to packets just received and
        // whatever the timers produce go out in the same pass.
        relay.Tick(now);
        RoomsRelay::Output out = relay.Take();
        // Packets go before disconnects, because a disconnect removes the endpoint and the last
        // packets for that client would then be dropped.
        for (auto& p : out.packets) {
            if (const auto it = endpoints.find(p.to); it != endpoints.end())
                it->second->inbox.push_back(TransportEvent{TransportEvent::Kind::Received, std::move(p.bytes), 0});
        }
        for (const auto& [session, code] : out.disconnects) {
            const auto it = endpoints.find(session);
            // A client that closed its own side has no endpoint left, and the relay has heard of
            // it through the inbound list; skipping it avoids a second report.
            if (it == endpoints.end()) continue;
            it->second->inbox.push_back(TransportEvent{TransportEvent::Kind::Disconnected, {}, static_cast<uint32_t>(code)});
            endpoints.erase(it);
            relay.Disconnected(session, now);
        }
    }
};

namespace {

class LocalTransport final : public RoomsTransport {
public:
    explicit LocalTransport(std::shared_ptr<LocalRooms::Core> core) : _core(std::move(core)) {}
    ~LocalTransport() override { Close(); }

    bool Open(const std::string& /*address*/) override {
        // The session id is never set back to 0, so a transport carries one connection in its
        // life; only a refused Open can be tried again.
        if (_session != 0) return false;
        _session = _core->relay.Connect("in-process", _core->clockMs());
        if (_session == 0) {
            // Reconnecting faster than the service allows: refused, as over the network.
            _endpoint.inbox.push_back(TransportEvent{TransportEvent::Kind::Disconnected, {},
                                                     static_cast<uint32_t>(wire::DisconnectCode::Refused)});
            // True although refused: the caller learns of it from the queued event when it polls.
            return true;
        }
        _core->endpoints[_session] = &_endpoint;
        _endpoint.inbox.push_back(TransportEvent{TransportEvent::Kind::Connected, {}, 0});
        return true;
    }

    void Send(wire::Channel /*channel*/, const std::vector<char>& bytes) override {
        if (Attached()) _outbox.push_back(bytes);
    }

    void Flush() override {
        // Once the service has dropped the connection, unsent messages are discarded rather than
        // delivered under a dead session.
        if (!Attached()) return _outbox.clear();
        for (auto& bytes : _outbox) _core->inbound.push_back({_session, std::move(bytes), false});
        _outbox.clear();
    }

    bool Poll(TransportEvent& event) override {
        // The service is stepped only when this inbox is empty, so events already queued are
        // handed out in order before new work is done.
        if (_endpoint.inbox.empty()) _core->Pump();
        if (_endpoint.inbox.empty()) return false;
        event = std::move(_endpoint.inbox.front());
        _endpoint.inbox.pop_front();
        return true;
    }

    // The service hears of it after what was flushed before; the client hears back as over ENet.
    void Disconnect(wire::DisconnectCode code) override {
        if (!Attached()) return;
        // Must come before Close, which clears the outbox; the inbound list then holds the last
        // messages ahead of the closing entry.
        Flush();
        Close();
        // Queued by hand, since Close has removed the endpoint and Pump can no longer reach this
        // inbox.
        _endpoint.inbox.push_back(TransportEvent{TransportEvent::Kind::Disconnected, {}, static_cast<uint32_t>(code)});
    }

    // Drops unflushed messages and queues no event for the client, unlike Disconnect.
    void DisconnectNow(wire::DisconnectCode /*code*/) override { Close(); }
    void Reset() override { Close(); }
    int64_t NowMs() const override { return _core->clockMs(); }

private:
    // Still connected: the service has not dropped this connection.
    bool Attached() const {
        const auto it = _core->endpoints.find(_session);
        return _session != 0 && it != _core->endpoints.end() && it->second == &_endpoint;
    }

    void Close() {
        // Removing the endpoint makes Attached false, so a second call, such as the destructor's
        // after Disconnect, does not queue another closing entry.
        if (Attached()) {
            _core->endpoints.erase(_session);
            _core->inbound.push_back({_session, {}, true});
        }
        _outbox.clear();
    }

    std::shared_ptr<LocalRooms::Core> _core;
    LocalEndpoint _endpoint;
    SessionId _session = 0;
    std::vector<std::vector<char>> _outbox;
};

}  // namespace

LocalRooms::LocalRooms(const RoomsServerOptions& options, uint64_t seed, std::function<int64_t()> clockMs)
    : _core(std::make_shared<Core>(options, seed, std::move(clockMs))) {}

LocalRooms::~LocalRooms() = default;

RoomsTransportFactory LocalRooms::Transports() const {
    // Each transport holds its own reference to the core, which keeps the relay alive after
    // LocalRooms is gone.
    return [core = _core]() -> std::unique_ptr<RoomsTransport> { return std::make_unique<LocalTransport>(core); };
}

void LocalRooms::Pump() { _core->Pump(); }

RoomsServerMetrics LocalRooms::Metrics() const { return _core->relay.Metrics(); }

bool LocalRooms::ChatTicketValid(const std::string& userId, const std::string& ticket) const {
    return _core->relay.Tickets().Valid(userId, ticket);
}

}  // namespace sa::rooms
