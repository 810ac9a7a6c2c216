#pragma once
// What the room shards of one node share: whose user ids are live, which room names are taken,
// which shards hold an open room of a game version (so a join that lands on a shard without one is
// handed to a shard with one), and the node-wide players-in-rooms count. Every shard thread calls
// it; every call is thread-safe.
// A node in a cluster answers them from Redis behind this same interface: which room of the whole
// cluster a join takes, seats reserved on another node, and the rooms listed there.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace sa::rooms {

// A connection's owner key: its shard in the top 16 bits, its session below, unique over the node.
inline uint64_t MakeOwner(int shard, uint64_t session) { return (static_cast<uint64_t>(shard) << 48) | session; }
inline int OwnerShard(uint64_t owner) { return static_cast<int>(owner >> 48); }

// Where a join that may take any open room is carried out.
struct Placement {
    enum class Kind {
        Here,       // in this shard: `room` (reserved for this join) or else its own oldest open room
        Create,     // no room has space anywhere this node may send to: a new room here
        Elsewhere,  // another shard or node: the client is sent there with the seat token
    };
    Kind kind = Kind::Here;
    std::string room;
    std::string host;    // Elsewhere: empty for this node's own host
    uint16_t port = 0;
    std::string token;   // Elsewhere: the seat to present there; empty: none
    bool acrossNodes = false;
};

// A seat token presented by a client that was sent here.
struct SeatClaim {
    bool granted = false;
    std::string room;    // granted: the room it was reserved in; empty: a room to create here
    std::string reason;  // refused: why, for the client
};

// A room's figures as the rest of a cluster sees them.
struct RoomFigures {
    std::string name;
    std::string gameVersion;
    int maxPlayers = 0;
    int players = 0;  // seats taken, kept ones included
    bool open = true;
    bool visible = true;
    bool operator==(const RoomFigures&) const = default;
};

class NodeDirectory {
public:
    virtual ~NodeDirectory() = default;

    // Takes the user id for one connection (owner: unique over the node); false when another holds it.
    virtual bool ClaimUser(const std::string& userId, uint64_t owner) = 0;
    // Gives the user id back, only if that owner still holds it.
    virtual void ReleaseUser(const std::string& userId, uint64_t owner) = 0;
    // Takes a room's name for the room a shard is creating; false when a room of that name exists on
    // any shard (in a cluster: on any node). A name is one room's until that room ends.
    virtual bool ClaimRoomName(const std::string& name, int shard) = 0;
    // Gives the name back when its room ends, only if that shard holds it.
    virtual void ReleaseRoomName(const std::string& name, int shard) = 0;
    // The free seats of the shard's oldest open, visible room of the game version (0: it has none): a
    // join handed there takes one of them.
    virtual void SetOpen(int shard, const std::string& gameVersion, int freeSeats) = 0;
    // Another shard (not `except`) with an open room of that version and a seat no hand-over on its way
    // there has taken yet, the least busy one, and only if it holds at most a few players more than
    // `except` (so joins fill rooms yet spread over the shards): its rooms port. Hand-overs on their way
    // count as players where they go.
    virtual std::optional<uint16_t> OpenElsewhere(int except, const std::string& gameVersion) const = 0;
    virtual void SetPlayers(int shard, int playersInRooms) = 0;
    virtual int PlayersInRooms() const = 0;
    // A join handed to the shard behind `port` is carried out there, never handed on again (two shards
    // whose open rooms fill meanwhile would otherwise send the player back and forth).
    virtual void HandedOver(const std::string& userId, uint16_t port, int64_t nowMs) = 0;
    // Whether the user's join was handed here (and forgets it).
    virtual bool TakeHandedOver(const std::string& userId, int64_t nowMs) = 0;

    // A random join on a shard (openHere: it has an open room of the version itself). Inside one
    // node: its own room, else another shard's open room, else a new room here.
    virtual Placement PlaceJoin(int shard, const std::string& gameVersion, const std::string& userId, bool openHere);
    // Only a cluster issues seat tokens: a node on its own knows none.
    virtual SeatClaim ClaimSeat(int shard, const std::string& token, const std::string& userId);
    // A room created or changed (deduplicated by the directory), and a room that ended.
    virtual void RoomChanged(int /*shard*/, const RoomFigures& /*room*/) {}
    virtual void RoomEnded(int /*shard*/, const std::string& /*name*/, const std::string& /*gameVersion*/) {}
};

// The directory of the shards inside one process.
class InProcessNodeDirectory final : public NodeDirectory {
public:
    // One slot per shard; ports[i] is shard i's rooms port, told once it is bound.
    explicit InProcessNodeDirectory(int shards);
    void SetPort(int shard, uint16_t port);

    bool ClaimUser(const std::string& userId, uint64_t owner) override;
    void ReleaseUser(const std::string& userId, uint64_t owner) override;
    bool ClaimRoomName(const std::string& name, int shard) override;
    void ReleaseRoomName(const std::string& name, int shard) override;
    void SetOpen(int shard, const std::string& gameVersion, int freeSeats) override;
    std::optional<uint16_t> OpenElsewhere(int except, const std::string& gameVersion) const override;
    void SetPlayers(int shard, int playersInRooms) override;
    int PlayersInRooms() const override;
    void HandedOver(const std::string& userId, uint16_t port, int64_t nowMs) override;
    bool TakeHandedOver(const std::string& userId, int64_t nowMs) override;

private:
    static constexpr int kHandOverSlackPlayers = 8;  // two rooms of four
    static constexpr int64_t kHandOverMs = 10000;  // a hand-over the client did not follow in time is forgotten
    struct HandOver {
        int64_t at = 0;
        int shard = -1;  // where it went; -1: not a shard of this node
    };
    void ForgetOldHandOvers(int64_t nowMs);
    void Settle(const HandOver& handOver);  // the hand-over arrived or was given up: its seat is free
    int Load(int shard) const;
    std::unordered_map<std::string, HandOver> _handedOver;  // by user id
    std::deque<std::pair<int64_t, std::string>> _handOverOrder;
    std::vector<int> _onTheWay;  // per shard: hand-overs sent there that have not arrived
    mutable std::mutex _mutex;
    std::unordered_map<std::string, uint64_t> _users;
    std::unordered_map<std::string, int> _roomNames;  // name -> the shard whose room has it
    std::unordered_map<std::string, std::map<int, int>> _open;  // game version -> shard -> free seats
    std::vector<uint16_t> _ports;
    std::unique_ptr<std::atomic<int>[]> _players;
    int _shards;
};

}  // namespace sa::rooms
