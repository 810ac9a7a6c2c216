#include "services/rooms/RoomDirectory.h"

#include <algorithm>

namespace sa::rooms {

Room* InMemoryRoomDirectory::Find(const std::string& name) {
    const auto it = std::find_if(_rooms.begin(), _rooms.end(), [&](const auto& r) { return r->Name() == name; });
    return it == _rooms.end() ? nullptr : it->get();
}

Room* InMemoryRoomDirectory::FindOpen(const std::string& gameVersion) {
    for (const auto& r : _rooms) {
        if (r->GameVersion() == gameVersion && r->AcceptsRandomJoin()) return r.get();
    }
    return nullptr;
}

bool InMemoryRoomDirectory::Add(std::unique_ptr<Room> room) {
    if (room == nullptr || Find(room->Name()) != nullptr) return false;
    _rooms.push_back(std::move(room));
    return true;
}

void InMemoryRoomDirectory::Remove(const std::string& name) {
    std::erase_if(_rooms, [&](const auto& r) { return r->Name() == name; });
}

void InMemoryRoomDirectory::ForEach(const std::function<void(Room&)>& visit) {
    for (const auto& r : _rooms) visit(*r);
}

int InMemoryRoomDirectory::PlayersInRooms() const {
    int n = 0;
    for (const auto& r : _rooms) n += r->ActivePlayers();
    return n;
}

}  // namespace sa::rooms
