#pragma once
// The rooms service's settings and the metrics it reports, shared by its drivers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "services/rooms/Room.h"

namespace sa::rooms {

class NodeDirectory;
class TicketShare;

struct RoomsServerOptions {
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 0;                       // 0: an ephemeral port (see Port())
    std::string appId;                       // peers must present exactly this app id
    TicketShare* ticketShare = nullptr;      // set: chat tickets are known to the other nodes too
    std::vector<std::string> acceptedVersions;  // empty: every game version (rooms never mix versions)
    std::size_t maxPeers = 4000;             // ENet allows at most 4095
    RoomLimits room;
    double rpcsPerSecond = 200, rpcBurst = 400;
    // A master client streams every moving room object (bots, critters) besides its own snake:
    // some fifty views at 20 Hz, with room for a faster tick.
    double statesPerSecond = 2000, stateBurst = 4000;
    // Nicknames, spawns, destroys. The burst holds a master's whole scatter of a long snake (a piece
    // per part, 1,000 and more) on top of the field's own spawns; the rate stays that of a busy field.
    double operationsPerSecond = 200, operationBurst = 2500;
    int maxRefusalsInARow = 200;             // refused over-rate messages before the peer is dropped
    // Refusals forgiven a second: a peer that stays over its rates is dropped even if some get through.
    double refusalsForgivenPerSecond = 20;
    int maxRoomsPerPeer = 32;                // rooms one connection may create
    int64_t helloTimeoutMs = 3000;
    int64_t playerCountIntervalMs = 5000;    // how often every peer hears the players-in-rooms count

    // Budgets in bytes and time, on the driver's clock. Per peer:
    double bytesInPerSecond = 512 * 1024, bytesInBurst = 1024 * 1024;
    double joinsPerSecond = 2, joinBurst = 8;  // a leave and a join again is one join
    double replayBytesPerSecond = 1024 * 1024, replayBurst = 2 * 1024 * 1024;  // cached objects a join sends
    std::size_t maxQueuedBytesPerPeer = 4 * 1024 * 1024;  // over this the peer cannot keep up and is dropped
    // Per address (the peer's IP): many honest players may share one behind a NAT.
    std::size_t maxConnectionsPerAddress = 256;
    double addressBytesInPerSecond = 2 * 1024 * 1024, addressBytesInBurst = 4 * 1024 * 1024;
    double addressConnectsPerSecond = 20, addressConnectBurst = 300;
    double addressJoinsPerSecond = 50, addressJoinBurst = 400;
    double addressRoomsPerMinute = 120, addressRoomBurst = 120;
    std::size_t maxCachedBytesPerAddress = 8 * 1024 * 1024;  // objects its peers left in every room, together
    double addressReplayBytesPerSecond = 8 * 1024 * 1024, addressReplayBurst = 16 * 1024 * 1024;

    // The shards of one node share a directory (user ids, open rooms, the players count); without
    // one the service is a node of its own.
    NodeDirectory* node = nullptr;
    int shard = 0;
    int cpu = -1;  // the core the service thread is pinned to; below 0: not pinned
    // The shard reads its socket and sends once per interval, so what it relays to one receiver
    // meanwhile leaves in as few datagrams as fit (fewer sends, the kernel's main cost) and it does not
    // wake for every datagram; 0: it wakes at every datagram and sends at every pass.
    int64_t sendIntervalUs = 1000;
};

// A consistent-enough snapshot for /metrics; every field is read from an atomic.
struct RoomsServerMetrics {
    uint64_t connectedPeers = 0;
    uint64_t rooms = 0;
    uint64_t playersInRooms = 0;
    uint64_t messagesIn = 0;
    uint64_t messagesOut = 0;
    uint64_t bytesIn = 0;
    uint64_t bytesOut = 0;
    uint64_t refusedConnects = 0;
    uint64_t droppedPeers = 0;
    uint64_t refusedMessages = 0;           // rule breaks answered with an error
    uint64_t droppedSlowPeers = 0;          // peers dropped because their outgoing queue was full
    uint64_t refusedJoins = 0;              // joins refused by a budget
    uint64_t datagramsOut = 0;              // UDP datagrams the host sent
    uint64_t handedOver = 0;                // joins sent to another shard or node
    uint64_t handedToNodes = 0;             // of those, to another node of the cluster
    uint64_t refusedSeats = 0;              // seat tokens refused (unknown, used, expired, another user's)
    uint64_t peerSlots = 0;                 // ENet peer slots in use by the host
};

}  // namespace sa::rooms
