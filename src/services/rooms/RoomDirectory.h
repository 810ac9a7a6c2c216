#pragma once
// Where the rooms service finds its rooms: by name, or an open one of a game version for a random
// join. One node keeps them in memory (InMemoryRoomDirectory); several nodes would share one
// directory (and the players-in-rooms count) through an outside store behind this same interface.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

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
    virtual void ForEach(const std::function<void(Room&)>& visit) = 0;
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
    void ForEach(const std::function<void(Room&)>& visit) override;
    std::size_t RoomCount() const override { return _rooms.size(); }
    int PlayersInRooms() const override;

private:
    std::vector<std::unique_ptr<Room>> _rooms;  // creation order
};

}  // namespace sa::rooms
