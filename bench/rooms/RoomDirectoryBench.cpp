// What a join and a leave cost the rooms service's directory and room with few rooms and with very
// many: a random join finds the oldest open room, the player joins and leaves, the directory refiles
// the room. The two sizes should cost about the same (scripts: compare the 100 and 100000 rows).
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "services/rooms/RoomDirectory.h"

namespace {

using namespace sa::rooms;

// A directory of `rooms` rooms of one version, each with one player and a free place.
struct Filled {
    InMemoryRoomDirectory directory;
    Outbox out;
    explicit Filled(const int rooms) {
        sa::wire::RoomOptions options;
        options.maxPlayers = 4;
        for (int i = 0; i < rooms; ++i) {
            auto room = std::make_unique<Room>(fmt::format("room-{}", i), "1.0", options, RoomLimits{});
            room->Join(static_cast<SessionId>(i + 1), fmt::format("u{}", i), "n", 0, out);
            Room& r = *room;
            directory.Add(std::move(room));
            directory.Update(r);
        }
        out.TakePackets();
    }
};

void JoinAndLeave(benchmark::State& state) {
    Filled filled(static_cast<int>(state.range(0)));
    SessionId session = 1'000'000;
    for (auto _ : state) {
        Room* room = filled.directory.FindOpen("1.0");
        const int32_t actor = room->Join(++session, "visitor", "v", 0, filled.out);
        filled.directory.Update(*room);
        room->Leave(actor, 0, filled.out);
        filled.directory.Update(*room);
        benchmark::DoNotOptimize(filled.directory.PlayersInRooms());
        filled.out.TakePackets();
    }
}
BENCHMARK(JoinAndLeave)->Arg(100)->Arg(100'000);

// Creating a room by name (the name looked up first) and closing it again.
void CreateAndClose(benchmark::State& state) {
    Filled filled(static_cast<int>(state.range(0)));
    const sa::wire::RoomOptions options;
    for (auto _ : state) {
        if (filled.directory.Find("fresh") == nullptr)
            filled.directory.Add(std::make_unique<Room>("fresh", "1.0", options, RoomLimits{}));
        filled.directory.Remove("fresh");
    }
}
BENCHMARK(CreateAndClose)->Arg(100)->Arg(100'000);

}  // namespace

