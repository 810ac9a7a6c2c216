// The service's outgoing batches: every queued message leaves exactly once, in order per peer and
// channel, across passes, and nothing is left for a peer that has gone.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "net/wire/RoomsMessages.h"
#include "services/rooms/Outbox.h"

namespace sa::rooms {
namespace {

using Key = std::pair<SessionId, int>;

// The actor numbers of the PlayerLeft messages handed out, per session and channel, in order.
std::map<Key, std::vector<int32_t>> Take(Outbox& out) {
    std::map<Key, std::vector<int32_t>> seen;
    for (const auto& p : out.TakePackets()) {
        EXPECT_LE(p.bytes.size(), wire::limits::kMaxPacketBytes);
        wire::PacketReader r(p.bytes.data(), p.bytes.size());
        uint8_t type = 0;
        std::size_t count = 0;
        while (r.Next(type)) {
            wire::PlayerLeft m;
            EXPECT_TRUE(r.Read(m));
            seen[{p.to, p.channel}].push_back(m.actor);
            ++count;
        }
        EXPECT_FALSE(r.Failed());
        EXPECT_EQ(count, p.messages);
    }
    return seen;
}

std::vector<int32_t> Range(int32_t first, int32_t end) {
    std::vector<int32_t> v;
    for (int32_t i = first; i < end; ++i) v.push_back(i);
    return v;
}

TEST(Outbox, EveryMessageLeavesOnceInOrderAcrossPasses) {
    Outbox out;
    // Enough for several datagram-sized batches per session, interleaved between sessions and channels.
    for (int32_t i = 0; i < 600; ++i) {
        out.Send(1, wire::kReliableChannel, wire::PlayerLeft{i});
        out.Send(2, wire::kStreamChannel, wire::PlayerLeft{i});
        if (i % 3 == 0) out.Send(1, wire::kStreamChannel, wire::PlayerLeft{i / 3});
    }
    auto first = Take(out);
    EXPECT_EQ(first[Key(1, wire::kReliableChannel)], Range(0, 600));
    EXPECT_EQ(first[Key(2, wire::kStreamChannel)], Range(0, 600));
    EXPECT_EQ(first[Key(1, wire::kStreamChannel)], Range(0, 200));
    EXPECT_EQ(first.size(), 3u);

    EXPECT_TRUE(out.TakePackets().empty()) << "a pass with nothing new sends nothing";
    out.Send(2, wire::kReliableChannel, wire::PlayerLeft{7});
    auto second = Take(out);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(second[Key(2, wire::kReliableChannel)], std::vector<int32_t>{7});
}

TEST(Outbox, AForgottenSessionGetsNothingAndCanComeBack) {
    Outbox out;
    for (int32_t i = 0; i < 300; ++i) out.Send(5, wire::kReliableChannel, wire::PlayerLeft{i});  // some batches closed
    out.Send(6, wire::kReliableChannel, wire::PlayerLeft{1});
    out.Forget(5);
    auto seen = Take(out);
    EXPECT_EQ(seen.count(Key(5, wire::kReliableChannel)), 0u);
    EXPECT_EQ(seen[Key(6, wire::kReliableChannel)], std::vector<int32_t>{1});

    out.Send(5, wire::kReliableChannel, wire::PlayerLeft{42});
    out.Forget(6);  // nothing queued for it: harmless
    seen = Take(out);
    EXPECT_EQ(seen[Key(5, wire::kReliableChannel)], std::vector<int32_t>{42});
}

}  // namespace
}  // namespace sa::rooms
