#pragma once
// Where the rooms service finds its rooms: by name, or an open one of a game version for a random
// join. One node keeps them in memory (InMemoryRoomDirectory); several nodes would share one
// directory (and the players-in-rooms count) through an outside store behind this same interface.
// Every lookup and every change costs the same with a hundred rooms or a hundred thousand.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "services/rooms/Room.h"

namespace sa::rooms {

class RoomDirectory {
public:
    virtual ~RoomDirectory() = default;

    virtual Room* Find(const std::string& name) = 0;
    // An open, visible room of that game version with a free place (the oldest first), or none.
    virtual Room* FindOpen(const std::string& gameVersion) = 0;
    // Takes the room; false when its name is taken.
    virtual bool Add(std::unique_ptr<Room> room) = 0;
    virtual void Remove(const std::string& name) = 0;
    // The room's players changed (a join, a leave, a drop, a tick): files it again.
    virtual void Update(Room& room) = 0;
    // Visits the rooms that time alone can change: those with an inactive player or none.
    virtual void ForEachWaiting(const std::function<void(Room&)>& visit) = 0;
    // Every room's name, for a shard that stops and gives them back.
    virtual std::vector<std::string> Names() const = 0;
    virtual std::size_t RoomCount() const = 0;
    // The service-wide count of active players in rooms.
    virtual int PlayersInRooms() const = 0;
};

// The directory of a single node.
class InMemoryRoomDirectory final : public RoomDirectory {
public:
    Room* Find(const std::string& name) override;
    Room* FindOpen(const std::string& gameVersion) override;
    bool Add(std::unique_ptr<Room> room) override;
    void Remove(const std::string& name) override;
    void Update(Room& room) override;
    void ForEachWaiting(const std::function<void(Room&)>& visit) override;
    std::vector<std::string> Names() const override;
    std::size_t RoomCount() const override { return _rooms.size(); }
    int PlayersInRooms() const override { return _playersInRooms; }

private:
    // What the directory last knew of a room, so an update changes only what moved.
    struct Entry {
        std::unique_ptr<Room> room;
        uint64_t order = 0;      // creation order: the oldest open room is found first
        bool open = false;       // filed in _open
        bool waiting = false;    // filed in _waiting
        int activePlayers = 0;   // counted in _playersInRooms
    };
    void File(Entry& entry);
    void Unfile(Entry& entry);

    std::unordered_map<std::string, Entry> _rooms;                                 // by name
    std::unordered_map<std::string, std::set<std::pair<uint64_t, Room*>>> _open;  // by game version
    std::map<uint64_t, Room*> _waiting;
    uint64_t _nextOrder = 1;
    int _playersInRooms = 0;
};

}  // namespace sa::rooms
