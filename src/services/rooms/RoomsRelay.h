#pragma once
// The rooms service's rules with no transport: admits peers of one app and accepted game versions,
// matches them into rooms, relays their objects, RPCs and state streams, and enforces who may do
// what. It reads packets as the wire codec wrote them and hands out packets and disconnects for its
// driver to deliver; time comes from the caller, so a driver on a game clock gets repeatable runs.
// RoomsServer drives it over ENet on its own thread; LocalRooms drives it in the game's process.
#include <atomic>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <memory>

#include "services/rooms/ChatTickets.h"
#include "services/rooms/NodeDirectory.h"
#include "services/rooms/Outbox.h"
#include "services/rooms/Room.h"
#include "services/rooms/RoomDirectory.h"
#include "services/rooms/RoomsServerOptions.h"
#include "services/budget/TokenBucket.h"

namespace sa::rooms {

// Every budget a peer or its address spends is counted here, on the caller's clock, so a game clock
// running faster than real time also refills them faster and an offline match is never starved.
class RoomsRelay final : public CacheLedger {
public:
    // What the driver delivers after a pass: packets in order, then the connections to end.
    struct Output {
        std::vector<Outbox::Packet> packets;
        std::vector<std::pair<SessionId, wire::DisconnectCode>> disconnects;
    };

    // seed: room names and assigned user ids (a fixed one gives repeatable runs).
    RoomsRelay(const RoomsServerOptions& options, uint64_t seed);
    // The node forgets this shard's open rooms, players and user ids.
    ~RoomsRelay() override;
    RoomsRelay(const RoomsRelay&) = delete;
    RoomsRelay& operator=(const RoomsRelay&) = delete;

    // A peer connected from this address (for logs); host keys the budgets its address shares
    // (the IP, or 0 for in-process peers). 0 when the address reconnects faster than its budget:
    // the driver ends that connection at once.
    SessionId Connect(const std::string& address, int64_t nowMs, uint32_t host = 0);
    // Whether connects from this host are to be dropped unseen: it was just turned away, or it holds
    // as many connections as an address may.
    bool TurnsAway(uint32_t host, int64_t nowMs) const;
    // One packet from a peer.
    void Receive(SessionId session, const void* data, std::size_t size, int64_t nowMs);
    // The peer's connection ended (it left, timed out, or a disconnect from Output completed).
    // `chosen`: the peer said it was going (a disconnect with the client-request code), so its seat
    // is given up at once; otherwise the link was lost and the room may keep the seat a while.
    void Disconnected(SessionId session, int64_t nowMs, bool chosen = false);
    // Timers: hello deadlines, rooms' player time-outs and closing, the players-in-rooms count.
    void Tick(int64_t nowMs);
    // Everything queued since the last call.
    Output Take();
    // Every connected peer, for a driver that shuts down.
    std::vector<SessionId> Sessions() const;
    // Lines about single connections are budgeted too, so churn cannot fill the disk or stall the
    // relay on writes; what was left out is counted in the next line that is written.
    bool MayLog(int64_t nowMs);

    bool MayCache(uint32_t host, std::size_t bytes) const override;
    void Cached(uint32_t host, std::size_t bytes) override;
    void Released(uint32_t host, std::size_t bytes) override;

    RoomsServerMetrics Metrics() const;
    // The chat tickets of welcomed peers (safe to read from another thread).
    ChatTickets& Tickets() { return _tickets; }
    const ChatTickets& Tickets() const { return _tickets; }

private:
    using TokenBucket = budget::TokenBucket;

    // What all connections from one address share; kept after the last of them goes until every
    // bucket has refilled, so reconnecting starts nothing afresh.
    struct AddressBudget {
        int connections = 0;
        std::size_t cachedBytes = 0;  // of objects its peers created that rooms still hold
        TokenBucket connects, bytesIn, joins, rooms, replay;
    };

    // One connected peer.
    struct Peer {
        SessionId id = 0;
        std::string address;
        uint32_t host = 0;  // the key of its AddressBudget
        int64_t connectedAtMs = 0;
        bool welcomed = false;
        bool dropping = false;
        bool handedOver = false;  // sent to another shard: its user id and ticket are no longer this one's
        std::string userId;
        std::string nickname;
        std::string gameVersion;
        Room* room = nullptr;
        int32_t actor = 0;
        std::string rejoinToken;  // the seat's secret while in a room; never logged
        std::string seatToken;    // a seat another shard or node reserved, for the next join; never logged
        int roomsCreated = 0;
        TokenBucket rpcs, states, operations, bytesIn, joins, replay;
        int refusalsInARow = 0;
        TokenBucket refusals;  // what over-rate refusals the peer has left before it is dropped
        int64_t lastErrorMs = -1000000;  // a clock may start at 0
    };

    bool Handle(Peer& s, uint8_t type, wire::PacketReader& reader, int64_t now);
    void OnHello(Peer& s, const wire::Hello& hello, int64_t now);
    void OnJoin(Peer& s, const wire::JoinRoom& join, int64_t now);
    void OnRejoin(Peer& s, const wire::RejoinRoom& rejoin, int64_t now);
    void GiveRejoinToken(Peer& s);
    // Forgets the tokens of seats their rooms no longer keep.
    void ForgetLostSeats();
    void LeaveRoom(Peer& s, int64_t now, bool dropped);
    void Refuse(Peer& s, const std::string& reason, wire::DisconnectCode code, int64_t now);
    // A rule break: an error to the peer (at most one a second) and a count.
    void Error(Peer& s, const std::string& reason, int64_t now);
    bool Rate(Peer& s, TokenBucket& bucket, int64_t now, double cost = 1.0);
    // The join's budgets (per peer and address) in joins, rooms and replayed bytes; empty when they allow it.
    std::string JoinBudget(Peer& s, const Room* room, int64_t now);
    AddressBudget& Address(uint32_t host, int64_t now);
    void SweepAddresses(int64_t now);
    void Housekeeping(int64_t now);
    void MoveQueued(std::vector<Outbox::Packet>& into, bool includeDropping);
    // Takes the name for a room this shard creates; false when a room of that name exists anywhere.
    bool ClaimRoomName(const std::string& name);
    // A name of the shard's own form, claimed; empty when none could be.
    std::string NewRoomName();
    // Tells the node whether this shard has an open room of the version, when that changed.
    void PublishOpen(const std::string& gameVersion);
    // The join's room is on another shard or node: the client is told where and asks there.
    bool HandOver(Peer& s, const Placement& placement, int64_t now);
    // The room's players changed: filed again, and its figures told to the node.
    void Filed(Room& room);
    uint64_t Owner(const Peer& s) const { return MakeOwner(_options.shard, s.id); }
    void UpdateGauges();

    RoomsServerOptions _options;
    std::unordered_map<SessionId, Peer> _peers;
    std::unique_ptr<InProcessNodeDirectory> _ownNode;  // when the service is a node of its own
    NodeDirectory* _node = nullptr;
    std::unordered_map<std::string, int> _publishedOpen;  // free seats told, by game version
    std::unordered_map<uint32_t, AddressBudget> _addresses;
    std::unordered_map<uint32_t, int64_t> _turnedAwayUntil;  // addresses whose connects are dropped unseen
    std::deque<std::pair<int64_t, SessionId>> _helloDeadlines;  // in connect order
    int64_t _nextAddressSweepMs = 0;
    TokenBucket _logLines;
    uint64_t _linesLeftOut = 0;
    int64_t _lastNowMs = 0;  // for the ledger's calls, which come without a time
    SessionId _nextSession = 1;
    InMemoryRoomDirectory _directory;
    Outbox _out;
    Output _pending;
    ChatTickets _tickets;
    // A dropped player's seat, kept while its room holds it; found by the token given at the join.
    struct KeptSeat {
        std::string userId;
        std::string roomName;
        int32_t actor = 0;
    };
    std::unordered_map<std::string, KeptSeat> _keptSeats;
    uint64_t _roomCounter = 0;
    std::mt19937 _rng;
    int64_t _nextHousekeepingMs = 0;
    uint64_t _housekeepingPasses = 0;

    std::atomic<uint64_t> _connected{0}, _rooms{0}, _playersInRooms{0}, _messagesIn{0}, _messagesOut{0},
        _bytesIn{0}, _bytesOut{0}, _refusedConnects{0}, _dropped{0}, _refusedMessages{0}, _refusedJoins{0}, _handedOver{0},
        _handedToNodes{0}, _refusedSeats{0};
};

}  // namespace sa::rooms
