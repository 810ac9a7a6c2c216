#pragma once
// One room of the rooms service: its players (actors, player numbers, master client), its replicated
// and room objects in creation order, and the rules on who may create, destroy, call and stream.
// Pure logic on the service thread; everything it says to peers goes through an Outbox.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/wire/RoomsMessages.h"
#include "services/rooms/Outbox.h"

namespace sa::rooms {

struct RoomLimits {
    uint32_t viewIdBlock = 256;         // ids handed to a player at once; refilled at half
    // What a room caches for late joiners, and so what one join replays: bounded per creator and per
    // room, whether the creator is still there or not. The master creates the room's food, so its
    // share holds a full field plus the death of a very long snake (a piece per part).
    std::size_t maxObjectsPerPlayer = 3072;
    std::size_t maxObjectBytesPerPlayer = 512 * 1024;
    std::size_t maxObjectsPerRoom = 4096;
    std::size_t maxObjectBytesPerRoom = 1024 * 1024;
    uint8_t maxRoomSize = 64;           // for rooms created with max players 0, and a cap for all
    int32_t maxPlayerTtlMs = 5 * 60 * 1000;
    int32_t maxEmptyRoomTtlMs = 5 * 60 * 1000;
};

// Who keeps count of cached bytes across rooms, by the creator's key (its address): a creator may
// fill many rooms, and what it left behind counts until the objects are gone.
class CacheLedger {
public:
    virtual ~CacheLedger() = default;
    virtual bool MayCache(uint32_t creatorKey, std::size_t bytes) const = 0;
    virtual void Cached(uint32_t creatorKey, std::size_t bytes) = 0;
    virtual void Released(uint32_t creatorKey, std::size_t bytes) = 0;
};

class Room {
public:
    Room(std::string name, std::string gameVersion, const wire::RoomOptions& options, const RoomLimits& limits,
         CacheLedger* ledger = nullptr);
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    const std::string& Name() const { return _name; }
    const std::string& GameVersion() const { return _gameVersion; }
    const wire::RoomOptions& Options() const { return _options; }
    // Open, visible and with a free place: a candidate for a random join.
    bool AcceptsRandomJoin() const;
    bool IsFull() const;
    int ActivePlayers() const { return _activePlayers; }
    int Seats() const { return static_cast<int>(_players.size()); }  // kept ones included
    std::size_t ObjectCount() const { return _order.size(); }
    // Encoded bytes of the cached objects: what a join replays.
    std::size_t CachedBytes() const { return _cachedBytes; }
    // Has an inactive player or none at all, so time alone can change it (see Tick and Closable).
    bool NeedsTick() const { return _players.empty() || _activePlayers < static_cast<int>(_players.size()); }
    int32_t Master() const { return _master; }
    // The room has no player left and its empty-room time is over.
    bool Closable(int64_t nowMs) const;

    // Adds a player, tells the room and replays the live objects to the newcomer; returns its actor.
    // creatorKey is what the ledger counts the player's objects under.
    int32_t Join(SessionId session, const std::string& userId, const std::string& nickname, int64_t nowMs,
                 Outbox& out, uint32_t creatorKey = 0);
    // The player leaves for good.
    void Leave(int32_t actor, int64_t nowMs, Outbox& out);
    // The player's connection ended: it stays inactive for the player time to live, or leaves.
    void Drop(int32_t actor, int64_t nowMs, Outbox& out);
    // An inactive player is back on a new connection: the same actor and number, the room's state
    // again. False when the seat is gone or still held by a live connection.
    bool Rejoin(int32_t actor, SessionId session, Outbox& out);
    // Grants blocks until the player has `count` free view ids, as far as its object limit allows.
    void ReserveViewIds(int32_t actor, uint32_t count, Outbox& out);
    // The actor's seat is kept for it while its connection is away.
    bool HoldsSeat(int32_t actor) const;
    // Ends inactive players whose time is up.
    void Tick(int64_t nowMs, Outbox& out);

    // Each rule below returns an empty string when done, else why it was refused (nothing changed).
    std::string Instantiate(int32_t actor, wire::Instantiate message, Outbox& out);
    std::string Destroy(int32_t actor, uint32_t viewId, Outbox& out);
    std::string Call(int32_t actor, wire::Rpc message, Outbox& out);
    std::string Stream(int32_t actor, wire::State message, Outbox& out);
    void SetNickname(int32_t actor, const std::string& nickname, Outbox& out);

private:
    struct Player {
        SessionId session = 0;
        wire::PlayerRecord record;
        bool active = true;
        int64_t inactiveUntilMs = 0;
        std::deque<std::pair<uint32_t, uint32_t>> viewIds;  // granted [first, end) ranges, used in order
        std::size_t objects = 0;
        std::size_t objectBytes = 0;
        uint32_t creatorKey = 0;
    };
    struct Object {
        wire::Instantiate spawn;
        int32_t creator = 0;
        std::size_t bytes = 0;  // encoded
        uint32_t creatorKey = 0;
    };

    Player* Find(int32_t actor);
    // JoinedRoom for the player, then every live object in creation order.
    void SendRoomTo(int32_t actor, uint32_t viewIdFirst, uint32_t viewIdCount, Outbox& out) const;
    bool IsActive(int32_t actor) const;
    int32_t LowestFreeNumber() const;
    uint32_t FreeViewIds(const Player& p) const;
    void Grant(Player& p, Outbox* out);
    void Remove(int32_t actor, int64_t nowMs, Outbox& out);
    void ChooseMaster(Outbox& out);
    void EraseObject(uint32_t viewId, int32_t except, Outbox& out);
    void ToOthers(int32_t actor, wire::Channel channel, const std::vector<char>& encoded, Outbox& out) const;
    wire::PlayerRecord Visible(const wire::PlayerRecord& r, int32_t viewer) const;

    std::string _name;
    std::string _gameVersion;
    wire::RoomOptions _options;
    RoomLimits _limits;
    std::map<int32_t, Player> _players;                   // by actor
    int32_t _nextActor = 1;
    int32_t _master = 0;
    uint32_t _nextViewId = 1;
    uint64_t _nextSeq = 1;
    std::map<uint64_t, Object> _order;                    // live objects by creation order
    std::unordered_map<uint32_t, uint64_t> _objects;      // view id -> creation order
    int64_t _emptySinceMs = 0;
    int _activePlayers = 0;
    std::size_t _cachedBytes = 0;
    CacheLedger* _ledger = nullptr;
};

}  // namespace sa::rooms
