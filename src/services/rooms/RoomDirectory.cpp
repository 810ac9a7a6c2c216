/*
 * Owns the rooms in a map by name and keeps two indexes of raw pointers beside it: open rooms by
 * game version and rooms that need ticking, both sorted by creation order. File enters a room in
 * the indexes and the player total, and Unfile takes it out again. After changing a room, a caller
 * must call Update before relying on FindOpen, ForEachWaiting or the player count.
 */
#include "services/rooms/RoomDirectory.h"

#include <vector>

namespace sa::rooms {

Room* InMemoryRoomDirectory::Find(const std::string& name) {
    const auto it = _rooms.find(name);
    return it == _rooms.end() ? nullptr : it->second.room.get();
}

Room* InMemoryRoomDirectory::FindOpen(const std::string& gameVersion) {
    const auto it = _open.find(gameVersion);
    if (it == _open.end() || it->second.empty()) return nullptr;
    return it->second.begin()->second;
}

bool InMemoryRoomDirectory::Add(std::unique_ptr<Room> room) {
    if (room == nullptr || _rooms.contains(room->Name())) return false;
    const std::string name = room->Name();
    Entry& entry = _rooms[name];
    entry.room = std::move(room);
    entry.order = _nextOrder++;
    File(entry);
    return true;
}

void InMemoryRoomDirectory::Remove(const std::string& name) {
    const auto it = _rooms.find(name);
    if (it == _rooms.end()) return;
    Unfile(it->second);
    _rooms.erase(it);
}

std::vector<std::string> InMemoryRoomDirectory::Names() const {
    std::vector<std::string> names;
    names.reserve(_rooms.size());
    for (const auto& entry : _rooms) names.push_back(entry.first);
    return names;
}

void InMemoryRoomDirectory::Update(Room& room) {
    const auto it = _rooms.find(room.Name());
    // Another room object under the same name is ignored.
    if (it == _rooms.end() || it->second.room.get() != &room) return;
    Unfile(it->second);
    File(it->second);
}

void InMemoryRoomDirectory::ForEachWaiting(const std::function<void(Room&)>& visit) {
    // A visit may update (and so re-file) the room it is given, so the walk is over a copy.
    std::vector<Room*> rooms;
    rooms.reserve(_waiting.size());
    for (const auto& [order, room] : _waiting) rooms.push_back(room);
    for (Room* room : rooms) visit(*room);
}

void InMemoryRoomDirectory::File(Entry& entry) {
    Room& room = *entry.room;
    entry.open = room.AcceptsRandomJoin();
    if (entry.open) _open[room.GameVersion()].emplace(entry.order, &room);
    entry.waiting = room.NeedsTick();
    if (entry.waiting) _waiting.emplace(entry.order, &room);
    entry.activePlayers = room.ActivePlayers();
    _playersInRooms += entry.activePlayers;
}

// Goes by the flags and count stored at the last File, since the room may have changed: filed with
// 3 active players and now at 2, it takes off 3 and File then adds 2. The game version must still
// be the one it was filed under.
void InMemoryRoomDirectory::Unfile(Entry& entry) {
    Room& room = *entry.room;
    if (entry.open) {
        const auto version = _open.find(room.GameVersion());
        version->second.erase({entry.order, &room});
        if (version->second.empty()) _open.erase(version);
    }
    if (entry.waiting) _waiting.erase(entry.order);
    _playersInRooms -= entry.activePlayers;
    entry.open = entry.waiting = false;
    entry.activePlayers = 0;
}

}  // namespace sa::rooms
