/*
 * Checks the wire format from both sides: messages that are encoded and read back must keep their
 * values, and badly formed packets must be refused. A packet holds one or more messages, each a
 * MessagePack array that starts with its type. Reading alternates between Next, which yields the
 * type, and Read, which fills the matching struct. Next returns false both at the end and on an
 * error, so the tests ask Failed to tell the two apart.
 */
#include <gtest/gtest.h>

#include <msgpack.hpp>

#include "net/wire/Packet.h"
#include "net/wire/RoomsMessages.h"

namespace sa::wire {
namespace {

// Encodes one message, reads it back and returns the copy. It also checks that nothing is left
// over in the packet, so a field written but not read would show up here.
template <typename Msg>
Msg RoundTrip(const Msg& in) {
    const auto bytes = Encode(in);
    PacketReader r(bytes.data(), bytes.size());
    uint8_t type = 0;
    EXPECT_TRUE(r.Next(type));
    EXPECT_EQ(type, Msg::kType);
    Msg out;
    EXPECT_TRUE(r.Read(out));
    EXPECT_FALSE(r.Next(type));
    EXPECT_FALSE(r.Failed());
    return out;
}

TEST(WireCodec, RpcArgumentsKeepTheirKinds) {
    Rpc in;
    // Above the largest signed 32-bit value, so it survives only if the id stays unsigned
    // throughout.
    in.viewId = 4000000000u;
    in.target = RpcTarget::MasterClient;
    in.sender = 7;
    in.method = "OnEatFood";
    // A byte and an int of the same small value must not collapse into one kind.
    in.args = {true, uint8_t{3}, int32_t{3}, int32_t{-2147483647 - 1}, 1.5f, std::string("{\"skinId\":4}")};
    const Rpc out = RoundTrip(in);
    EXPECT_EQ(out.viewId, in.viewId);
    EXPECT_EQ(out.target, in.target);
    EXPECT_EQ(out.sender, 7);
    EXPECT_EQ(out.method, in.method);
    // The comparison covers the kind as well as the value, so a byte 3 that came back as an int 3
    // would fail.
    EXPECT_EQ(out.args, in.args);
}

// Whole floats travel as integers; the largest ones (a peer may send 2^64 as an integer, which a
// reader takes as a float) must come back as the same float, not as a wrapped integer.
TEST(WireCodec, LargeWholeFloatsSurviveReencoding) {
    State in;
    in.viewId = 9;
    for (const float f : {18446744073709551616.0f, 9223372036854775808.0f, -9223372036854775808.0f, 1.0e19f, 3.0e38f,
                          -3.0e38f, 4294967296.0f, 42.0f, 1.5f})
        in.values.emplace_back(f);
    const State once = RoundTrip(in);
    EXPECT_EQ(once.values, in.values);
    // The second trip encodes what the first one decoded, as happens when a received value is
    // passed on. 2^64 does not fit any 64-bit integer and 2^63 fits only an unsigned one, so a
    // careless cast would change them.
    EXPECT_EQ(RoundTrip(once).values, in.values);
}

TEST(WireCodec, JoinedRoomCarriesThePlayerList) {
    JoinedRoom in;
    in.roomName = "room-1";
    in.options.maxPlayers = 4;
    in.options.publishUserId = true;
    in.options.cleanupCacheOnLeave = false;
    in.localActor = 2;
    in.masterActor = 1;
    // The second player has an empty nickname, which must keep its place and not shift the fields
    // after it.
    in.players = {{1, "u1", "Ann", 0}, {2, "u2", "", 1}};
    in.viewIdFirst = 1001;
    in.viewIdCount = 256;
    const JoinedRoom out = RoundTrip(in);
    ASSERT_EQ(out.players.size(), 2u);
    EXPECT_EQ(out.players[1].userId, "u2");
    EXPECT_EQ(out.players[1].number, 1);
    EXPECT_EQ(out.options.maxPlayers, 4);
    EXPECT_FALSE(out.options.cleanupCacheOnLeave);
    EXPECT_EQ(out.viewIdFirst, 1001u);
    EXPECT_EQ(out.viewIdCount, 256u);
}

TEST(WireCodec, EmptyListThenMoreFields) {
    JoinedRoom in;
    // The player list stays empty, and the reader must still find the later field in its right
    // position.
    in.viewIdFirst = 9;
    EXPECT_EQ(RoundTrip(in).viewIdFirst, 9u);
}

TEST(WireCodec, SeveralMessagesInOnePacketArriveInOrder) {
    PacketWriter w;
    w.Add(Destroy{5});
    w.Add(State{6, {false, true, 3.0f}});
    w.Add(Destroy{7});
    PacketReader r(w.Bytes().data(), w.Size());
    uint8_t type = 0;
    std::vector<uint32_t> ids;
    // Each body has to be read with the struct its type calls for before Next moves on.
    while (r.Next(type)) {
        if (type == Destroy::kType) {
            Destroy d;
            ASSERT_TRUE(r.Read(d));
            ids.push_back(d.viewId);
        } else {
            State s;
            ASSERT_TRUE(r.Read(s));
            ids.push_back(s.viewId);
            EXPECT_EQ(s.values.size(), 3u);
        }
    }
    EXPECT_FALSE(r.Failed());
    EXPECT_EQ(ids, (std::vector<uint32_t>{5, 6, 7}));
}

TEST(WireCodec, WriterCutsOverlongNicknameAtACodePoint) {
    Nickname in;
    // Cutting at 64 bytes would keep half of the last character, so the writer drops it whole and
    // 63 bytes remain. A reader refuses a longer name, as the nickname_65_bytes case shows.
    in.nickname = std::string(63, 'a') + "\xC3\xA9";  // 65 bytes, the last code point straddles 64
    const Nickname out = RoundTrip(in);
    EXPECT_EQ(out.nickname, std::string(63, 'a'));
}

// Hand-packed messages that a hostile peer could send; each must fail to read, never crash.
std::vector<char> Pack(const std::function<void(msgpack::packer<msgpack::sbuffer>&)>& f) {
    msgpack::sbuffer buf;
    msgpack::packer<msgpack::sbuffer> p(buf);
    f(p);
    // The bytes are copied out because the buffer is released when this function returns.
    return {buf.data(), buf.data() + buf.size()};
}

struct BadCase {
    const char* name;
    std::vector<char> bytes;
};

class MalformedPacket : public ::testing::TestWithParam<BadCase> {};

TEST_P(MalformedPacket, IsRefused) {
    const auto& bytes = GetParam().bytes;
    PacketReader r(bytes.data(), bytes.size());
    uint8_t type = 0;
    // A case may be refused by Next, before any type is known, or by Read. Either way the loop
    // ends, and the check after it requires the failure to be recorded.
    while (r.Next(type)) {
        bool ok = false;
        if (type == Rpc::kType) {
            Rpc m;
            ok = r.Read(m);
        } else if (type == Nickname::kType) {
            Nickname m;
            ok = r.Read(m);
        } else if (type == Instantiate::kType) {
            Instantiate m;
            ok = r.Read(m);
        } else {
            // The type has no branch here, so the packet is failed by hand; ok stays false and the
            // loop stops.
            r.Fail();
        }
        if (!ok) break;
    }
    EXPECT_TRUE(r.Failed());
}

// Most rows break one rule of an otherwise plausible message. The last three are raw bytes: an
// array header promising over two billion elements with none behind it, 64 arrays nested in one
// another, and a packet one byte over the size limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedPacket,
    ::testing::Values(
        BadCase{"not_an_array", Pack([](auto& p) { p.pack(5); })},
        BadCase{"empty_array", Pack([](auto& p) { p.pack_array(0); })},
        BadCase{"truncated", [] {
                    auto b = Encode(Rpc{1, RpcTarget::All, 0, "Die", {}});
                    // The array header still promises every field, but the last byte, the empty
                    // argument list, is gone.
                    b.pop_back();
                    return b;
                }()},
        BadCase{"missing_field", Pack([](auto& p) { p.pack_array(2); p.pack(Nickname::kType); p.pack(1); })},
        BadCase{"extra_field", Pack([](auto& p) {
                    // A nickname message has three elements counting its type, so both two and
                    // four are refused.
                    p.pack_array(4); p.pack(Nickname::kType); p.pack(1); p.pack(std::string("a")); p.pack(2);
                })},
        BadCase{"nickname_65_bytes", Pack([](auto& p) {
                    p.pack_array(3); p.pack(Nickname::kType); p.pack(1); p.pack(std::string(65, 'x'));
                })},
        BadCase{"nickname_bad_utf8", Pack([](auto& p) {
                    p.pack_array(3); p.pack(Nickname::kType); p.pack(1); p.pack(std::string("\xC0\xAF"));
                })},
        BadCase{"int_out_of_range", Pack([](auto& p) {
                    // 2^40 does not fit the 32-bit field and must not be silently truncated.
                    p.pack_array(3); p.pack(Nickname::kType); p.pack(uint64_t{1} << 40); p.pack(std::string("a"));
                })},
        BadCase{"bad_rpc_target", Pack([](auto& p) {
                    p.pack_array(6); p.pack(Rpc::kType); p.pack(1); p.pack(9); p.pack(0); p.pack(std::string("m"));
                    p.pack_array(0);
                })},
        BadCase{"odd_value_list", Pack([](auto& p) {
                    p.pack_array(6); p.pack(Rpc::kType); p.pack(1); p.pack(0); p.pack(0); p.pack(std::string("m"));
                    // Arguments travel as a flat list of tag and value pairs, so a single element
                    // is a tag without its value.
                    p.pack_array(1); p.pack(1);
                })},
        BadCase{"unknown_value_tag", Pack([](auto& p) {
                    p.pack_array(6); p.pack(Rpc::kType); p.pack(1); p.pack(0); p.pack(0); p.pack(std::string("m"));
                    p.pack_array(2); p.pack(9); p.pack(1);
                })},
        BadCase{"byte_value_300", Pack([](auto& p) {
                    p.pack_array(6); p.pack(Rpc::kType); p.pack(1); p.pack(0); p.pack(0); p.pack(std::string("m"));
                    // Tag 1 marks a byte, which ends at 255.
                    p.pack_array(2); p.pack(1); p.pack(300);
                })},
        BadCase{"too_many_args", Pack([](auto& p) {
                    p.pack_array(6); p.pack(Rpc::kType); p.pack(1); p.pack(0); p.pack(0); p.pack(std::string("m"));
                    // The length counts tags and values, so 33 arguments take 66 elements. Each
                    // pair is a valid bool, which leaves the number of arguments as the only
                    // reason to refuse.
                    p.pack_array(2 * 33);
                    for (int i = 0; i < 33; ++i) { p.pack(0); p.pack(true); }
                })},
        BadCase{"nan_position", Pack([](auto& p) {
                    p.pack_array(14); p.pack(Instantiate::kType); p.pack(1); p.pack(0); p.pack(std::string("Food"));
                    p.pack_float(std::numeric_limits<float>::quiet_NaN());
                    for (int i = 0; i < 6; ++i) p.pack_float(0.f);
                    p.pack_array(0);
                })},
        BadCase{"map_instead_of_args", Pack([](auto& p) {
                    p.pack_array(6); p.pack(Rpc::kType); p.pack(1); p.pack(0); p.pack(0); p.pack(std::string("m"));
                    p.pack_map(1); p.pack(1); p.pack(2);
                })},
        BadCase{"huge_array_header", std::vector<char>{'\xdd', '\x7f', '\xff', '\xff', '\xff'}},
        BadCase{"deep_nesting", std::vector<char>(64, '\x91')},
        BadCase{"oversized_packet", std::vector<char>(limits::kMaxPacketBytes + 1, '\xc0')}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sa::wire
