// The chat messages over the wire codec: what goes out comes back the same, and peer input that
// breaks a bound is refused whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/chat/ChatProtocol.h"
#include "net/chat/ChatText.h"

namespace sa::chat {
namespace {

// Encodes chat operations and events, decodes them and compares a second encoding with the first,
// which needs no equality operator on the message types. Refusals work from the other end:
// RawPublish and literal byte lists form packets that the decoder must turn down. Bytes joins the
// two sides, since the encoders return char vectors and the decoders take unsigned bytes. Fuzz
// seeds and name validation have tests of their own.
std::vector<std::uint8_t> Bytes(const std::vector<char>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(ChatProtocolTest, OperationsRoundTrip) {
    // The publish text is exactly kMaxTextBytes long, and the TextOverLimit case below is one byte
    // longer, so the bound is checked from both sides.
    const std::vector<ChatOp> ops{
        AuthenticateOp{"app", "1.2.3", "Ünïcode ✓"},
        SubscribeOp{{ChannelItem{"room-1"}, ChannelItem{"room-2"}}, 41, -1},
        UnsubscribeOp{{ChannelItem{"room-1"}}},
        PublishOp{"room-1", std::string(kMaxTextBytes, 'a')},
        PrivateMessageOp{"bob", "line one\nline two"},
        SetStatusOp{-7, true, "away"},
    };
    for (const ChatOp& op : ops) {
        const auto decoded = DecodeOps(Bytes(EncodeOp(op)));
        ASSERT_TRUE(decoded) << op.index();
        ASSERT_EQ(decoded->size(), 1u);
        EXPECT_EQ(EncodeOp(decoded->front()), EncodeOp(op)) << op.index();
    }
}

TEST(ChatProtocolTest, EventsRoundTrip) {
    const std::vector<ChatEvent> events{
        AuthenticatedEvent{"ann"},
        SubscribedEvent{{SubscribeResult{"room", true}, SubscribeResult{"full", false}}},
        UnsubscribedEvent{{ChannelItem{"room"}}},
        MessagesEvent{"room", 7, {ChatLine{"ann", "hi"}, ChatLine{"bob", ""}}, true},
        PrivateMessageEvent{"ann", "psst", "ann:bob"},
        StatusUpdateEvent{"ann", 3, false, ""},
        UserSubscribedEvent{"room", "bob"},
        UserUnsubscribedEvent{"room", "bob"},
        ErrorEvent{1, "not subscribed"},
    };
    for (const ChatEvent& event : events) {
        const auto decoded = DecodeEvents(Bytes(EncodeEvent(event)));
        ASSERT_TRUE(decoded) << event.index();
        ASSERT_EQ(decoded->size(), 1u);
        EXPECT_EQ(EncodeEvent(decoded->front()), EncodeEvent(event)) << event.index();
    }
}

TEST(ChatProtocolTest, SeveralMessagesInOnePacketDecodeInOrder) {
    std::vector<char> packet = EncodeOp(PublishOp{"a", "1"});
    const std::vector<char> second = EncodeOp(PublishOp{"b", "2"});
    // Packets are joined end to end with no count or separator, so the decoder has to keep reading
    // until the bytes run out.
    packet.insert(packet.end(), second.begin(), second.end());
    const auto decoded = DecodeOps(Bytes(packet));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 2u);
    EXPECT_EQ(std::get<PublishOp>((*decoded)[1]).channel, "b");
}

// Builds a publish with raw field bytes, bypassing the writer's own checks.
std::vector<std::uint8_t> RawPublish(const std::string& channel, const std::string& text) {
    // 0x93 opens an array of three items: the type and the two strings appended below.
    std::vector<std::uint8_t> out{0x93, PublishOp::kType};
    for (const std::string* s : {&channel, &text}) {
        // Lengths under 32 fit into the header byte itself: "room" has four bytes and gets 0xA0 |
        // 4 = 0xA4.
        if (s->size() < 32) {
            out.push_back(static_cast<std::uint8_t>(0xA0 | s->size()));
        } else {
            out.push_back(0xDA);
            // High byte first: a length of 300 is written as 0x01 0x2C. Two bytes hold at most
            // 65535.
            out.push_back(static_cast<std::uint8_t>(s->size() >> 8));
            out.push_back(static_cast<std::uint8_t>(s->size() & 0xFF));
        }
        out.insert(out.end(), s->begin(), s->end());
    }
    return out;
}

struct RefusedCase {
    const char* name;
    std::vector<std::uint8_t> packet;
};

class ChatProtocolRefusalTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ChatProtocolRefusalTest, IsRefused) { EXPECT_FALSE(DecodeOps(GetParam().packet)); }

// In MissingField and ExtraField the header agrees with the items that follow, 0x92 with two and
// 0x94 with four, so it is the number of fields that gets refused. Truncated breaks the encoding
// itself: 0xA4 promises four characters and two follow. TextWithNul passes its length of 3 because
// a string built from the bare literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatProtocolRefusalTest,
    ::testing::Values(
        RefusedCase{"Empty", {}},
        RefusedCase{"TextOverLimit", RawPublish("room", std::string(kMaxTextBytes + 1, 'a'))},
        RefusedCase{"TextInvalidUtf8", RawPublish("room", "bad \xC3\x28 byte")},
        RefusedCase{"TextOverlong", RawPublish("room", "\xC0\xAF")},
        RefusedCase{"TextSurrogate", RawPublish("room", "\xED\xA0\x80")},
        RefusedCase{"TextWithNul", RawPublish("room", std::string("a\0b", 3))},
        RefusedCase{"ChannelEmpty", RawPublish("", "hi")},
        RefusedCase{"ChannelWithNewline", RawPublish("room\nforged log line", "hi")},
        RefusedCase{"UnknownType", {0x91, 0x7F}},
        RefusedCase{"EventTypeFromAPeer", {0x92, AuthenticatedEvent::kType, 0xA3, 'a', 'n', 'n'}},
        RefusedCase{"MissingField", {0x92, PublishOp::kType, 0xA1, 'r'}},
        RefusedCase{"ExtraField", {0x94, PublishOp::kType, 0xA1, 'r', 0xA1, 'x', 0x01}},
        RefusedCase{"WrongKind", {0x93, PublishOp::kType, 0x05, 0xA1, 'x'}},
        RefusedCase{"HistoryCountBelowMinusOne", {0x94, SubscribeOp::kType, 0x91, 0x91, 0xA1, 'r', 0x00, 0xFE}},
        RefusedCase{"HugeArrayHeader", {0xDD, 0xFF, 0xFF, 0xFF, 0xFF}},
        RefusedCase{"Truncated", {0x93, PublishOp::kType, 0xA4, 'r', 'o'}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ChatProtocolTest, PacketOverTheWireBoundIsRefused) {
    std::vector<char> packet;
    // Stops at the first size above kMaxPacketBytes. Each message is acceptable by itself, so only
    // the total can cause the refusal.
    while (packet.size() <= kMaxPacketBytes) {
        const std::vector<char> one = EncodeOp(PublishOp{"room", std::string(1000, 'a')});
        packet.insert(packet.end(), one.begin(), one.end());
    }
    EXPECT_FALSE(DecodeOps(Bytes(packet)));
}

// The fuzz seeds are real traffic; a seed that no longer decodes would leave its fuzzer blind.
TEST(ChatProtocolTest, FuzzSeedsDecode) {
    const std::filesystem::path corpus = std::filesystem::path(SA_SOURCE_DIR) / "fuzz" / "corpus";
    for (const char* target : {"chat_ops_fuzz", "chat_events_fuzz"}) {
        int seeds = 0;
        // Throws if the directory does not exist, which fails the test too.
        for (const auto& entry : std::filesystem::directory_iterator(corpus / target)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            const bool ok = std::string(target) == "chat_ops_fuzz" ? DecodeOps(bytes).has_value()
                                                                   : DecodeEvents(bytes).has_value();
            EXPECT_TRUE(ok) << entry.path();
            ++seeds;
        }
        // An empty directory would pass the loop without a single check; this catches it.
        EXPECT_GT(seeds, 0) << target;
    }
}

TEST(ChatTextTest, Names) {
    EXPECT_TRUE(IsValidName("Ann ✓", 64));
    EXPECT_FALSE(IsValidName("", 64));
    EXPECT_FALSE(IsValidName("tab\there", 64));
    // 0x7F lies above the printable ASCII range, so a test for bytes below 0x20 would miss it.
    EXPECT_FALSE(IsValidName("del\x7F", 64));
    EXPECT_FALSE(IsValidName("c1\xC2\x85", 64));  // U+0085, a C1 control
    EXPECT_FALSE(IsValidName(std::string(65, 'a'), 64));
    // The limit is inclusive: 64 bytes pass where 65 are refused above.
    EXPECT_TRUE(IsValidName(std::string(64, 'a'), 64));
}

}  // namespace
}  // namespace sa::chat
