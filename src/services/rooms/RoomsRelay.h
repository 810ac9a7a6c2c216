#pragma once
// The rooms service's rules with no transport: admits peers of one app and accepted game versions,
// matches them into rooms, relays their objects, RPCs and state streams, and enforces who may do
// what. It reads packets as the wire codec wrote them and hands out packets and disconnects for its
// driver to deliver; time comes from the caller, so a driver on a game clock gets repeatable runs.
// RoomsServer drives it over ENet on its own thread; LocalRooms drives it in the game's process.
#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/rooms/ChatTickets.h"
#include "services/rooms/Outbox.h"
#include "services/rooms/Room.h"
#include "services/rooms/RoomDirectory.h"
#include "services/rooms/RoomsServerOptions.h"
#include "services/rooms/TokenBucket.h"

namespace sa::rooms {

class RoomsRelay {
public:
    // What the driver delivers after a pass: packets in order, then the connections to end.
    struct Output {
        std::vector<Outbox::Packet> packets;
        std::vector<std::pair<SessionId, wire::DisconnectCode>> disconnects;
    };

    // seed: room names and assigned user ids (a fixed one gives repeatable runs).
    RoomsRelay(const RoomsServerOptions& options, uint64_t seed);

    // A peer connected from this address (for logs).
    SessionId Connect(const std::string& address, int64_t nowMs);
    // One packet from a peer.
    void Receive(SessionId session, const void* data, std::size_t size, int64_t nowMs);
    // The peer's connection ended (it left, timed out, or a disconnect from Output completed).
    void Disconnected(SessionId session, int64_t nowMs);
    // Timers: hello deadlines, rooms' player time-outs and closing, the players-in-rooms count.
    void Tick(int64_t nowMs);
    // Everything queued since the last call.
    Output Take();
    // Every connected peer, for a driver that shuts down.
    std::vector<SessionId> Sessions() const;

    RoomsServerMetrics Metrics() const;
    // The chat tickets of welcomed peers (safe to read from another thread).
    ChatTickets& Tickets() { return _tickets; }
    const ChatTickets& Tickets() const { return _tickets; }

private:
    // One connected peer.
    struct Peer {
        SessionId id = 0;
        std::string address;
        int64_t connectedAtMs = 0;
        bool welcomed = false;
        bool dropping = false;
        std::string userId;
        std::string nickname;
        std::string gameVersion;
        Room* room = nullptr;
        int32_t actor = 0;
        int roomsCreated = 0;
        TokenBucket rpcs, states, operations;
        int refusalsInARow = 0;
        int64_t lastErrorMs = -1000000;  // a clock may start at 0
    };

    bool Handle(Peer& s, uint8_t type, wire::PacketReader& reader, int64_t now);
    void OnHello(Peer& s, const wire::Hello& hello, int64_t now);
    void OnJoin(Peer& s, const wire::JoinRoom& join, int64_t now);
    void LeaveRoom(Peer& s, int64_t now, bool dropped);
    void Refuse(Peer& s, const std::string& reason, wire::DisconnectCode code, int64_t now);
    // A rule break: an error to the peer (at most one a second) and a count.
    void Error(Peer& s, const std::string& reason, int64_t now);
    bool Rate(Peer& s, TokenBucket& bucket, double rate, double burst, int64_t now);
    void Housekeeping(int64_t now);
    void MoveQueued(std::vector<Outbox::Packet>& into, bool includeDropping);
    std::string NewRoomName();
    void UpdateGauges();

    RoomsServerOptions _options;
    std::unordered_map<SessionId, Peer> _peers;
    SessionId _nextSession = 1;
    InMemoryRoomDirectory _directory;
    Outbox _out;
    Output _pending;
    ChatTickets _tickets;
    uint64_t _roomCounter = 0;
    std::mt19937 _rng;
    int64_t _nextHousekeepingMs = 0;
    uint64_t _housekeepingPasses = 0;

    std::atomic<uint64_t> _connected{0}, _rooms{0}, _playersInRooms{0}, _messagesIn{0}, _messagesOut{0},
        _bytesIn{0}, _bytesOut{0}, _refusedConnects{0}, _dropped{0}, _refusedMessages{0};
};

}  // namespace sa::rooms
