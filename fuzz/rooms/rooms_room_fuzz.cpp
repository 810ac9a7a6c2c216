// The service's room rules driven by arbitrary packets from any of three players: whatever arrives,
// the room stays consistent and nothing crashes. Byte 0 picks the sending player.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/wire/RoomsMessages.h"
#include "services/rooms/Room.h"

// Builds a fresh room with three joined players for each input, then plays the bytes after the
// first as messages from one of them, calling the room method that fits each type. The room's
// replies gather in one outbox, which is examined only after the last message. Time is a local
// counter handed to the room, so a run does not depend on the real clock.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace sa;
    // Byte 0 is read for the settings and skipped for the messages, so it must exist.
    if (size < 1) return 0;
    rooms::RoomLimits limits;
    limits.viewIdBlock = 8;
    limits.maxObjectsPerPlayer = 64;
    wire::RoomOptions options;
    options.maxPlayers = 4;
    options.playerTtlMs = data[0] & 1 ? 100 : 0;
    rooms::Room room("r", "1.2", options, limits);
    rooms::Outbox out;
    int32_t actors[3];
    for (int i = 0; i < 3; ++i) actors[i] = room.Join(static_cast<rooms::SessionId>(i + 1), "u", "n", 0, out);
    // Bit 0 has already chosen the time to live, so the sender comes from the bits above it: 5
    // gives 100 ms, and 5 >> 1 = 2 picks the third player.
    const int32_t sender = actors[(data[0] >> 1) % 3];

    int64_t now = 0;
    wire::PacketReader reader(data + 1, size - 1);
    uint8_t type = 0;
    while (reader.Next(type)) {
        // Each message moves time on by 10 ms, so ten messages span the 100 ms time to live.
        now += 10;
        switch (type) {
            case wire::Instantiate::kType: {
                wire::Instantiate m;
                if (reader.Read(m)) room.Instantiate(sender, m, out);
                break;
            }
            case wire::Destroy::kType: {
                wire::Destroy m;
                if (reader.Read(m)) room.Destroy(sender, m.viewId, out);
                break;
            }
            case wire::Rpc::kType: {
                wire::Rpc m;
                if (reader.Read(m)) room.Call(sender, m, out);
                break;
            }
            case wire::State::kType: {
                wire::State m;
                if (reader.Read(m)) room.Stream(sender, m, out);
                break;
            }
            case wire::Nickname::kType: {
                wire::Nickname m;
                if (reader.Read(m)) room.SetNickname(sender, m.nickname, out);
                break;
            }
            case wire::LeaveRoom::kType: {
                wire::LeaveRoom m;
                // The loop goes on after this, so later messages still reach the room under the
                // number of a player who has left.
                if (reader.Read(m)) room.Leave(sender, now, out);
                break;
            }
            case wire::PlayerLeft::kType: {  // stands for a dropped connection
                wire::PlayerLeft m;
                if (reader.Read(m)) room.Drop(sender, now, out);
                break;
            }
            default:
                reader.Fail();
                break;
        }
        room.Tick(now, out);
        if (reader.Failed()) break;
    }
    // Every queued packet stays within the wire's bound and decodes again.
    for (const auto& p : out.TakePackets()) {
        if (p.bytes.size() > wire::limits::kMaxPacketBytes) std::abort();
        wire::PacketReader check(p.bytes.data(), p.bytes.size());
        uint8_t t = 0;
        while (check.Next(t)) {
        }
        if (check.Failed()) std::abort();
    }
    // Three players joined above and no message here adds another, so three is the upper bound.
    if (room.ActivePlayers() > 3) std::abort();
    return 0;
}
