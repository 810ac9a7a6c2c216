// What chat nodes hand each other through Redis: every kind comes back as it went, and bytes that are
// not a payload of the kind they claim are refused rather than passed on to a peer.
#include <gtest/gtest.h>

#include "services/chat/BusPayload.h"

namespace sa::chat {
namespace {

TEST(BusPayloadTest, EveryKindComesBackAsItWent) {
    const std::vector<BusPayload> cases{
        {BusPayload::Kind::Line, {}, MessagesEvent{"room-1", 1, {ChatLine{"ann", "hi\nthere", "Ann"}}, false}},
        {BusPayload::Kind::Private, {}, PrivateMessageEvent{"ann", "psst", "ann:bob", "Ann"}},
        {BusPayload::Kind::Status, {"room-1", "room-2"}, StatusUpdateEvent{"bob", 3, true, "away"}},
        {BusPayload::Kind::Joined, {}, UserSubscribedEvent{"room-1", "bob"}},
        {BusPayload::Kind::Left, {}, UserUnsubscribedEvent{"room-1", "bob"}},
        {BusPayload::Kind::Replaced, {"node-a"}, AuthenticatedEvent{"ann"}},
    };
    for (const BusPayload& sent : cases) {
        const std::string bytes = EncodeBusPayload(sent);
        const auto got = DecodeBusPayload(bytes);
        ASSERT_TRUE(got) << static_cast<char>(sent.kind);
        EXPECT_EQ(got->kind, sent.kind);
        EXPECT_EQ(got->channels, sent.channels);
        EXPECT_EQ(EncodeEvent(got->event), EncodeEvent(sent.event));
    }
}

TEST(BusPayloadTest, RefusesWhatIsNotAPayloadOfItsKind) {
    const std::string line = EncodeBusPayload({BusPayload::Kind::Line, {}, MessagesEvent{"c", 1, {ChatLine{"a", "t", ""}}, false}});
    std::string wrongKind = line;
    wrongKind[0] = 'P';  // says private, holds a channel message
    std::string unknownKind = line;
    unknownKind[0] = 'Z';
    std::string tooManyChannels = line;
    tooManyChannels[1] = static_cast<char>(200);
    std::string longerChannel = EncodeBusPayload({BusPayload::Kind::Status, {"abc"}, StatusUpdateEvent{"u", 1, false, ""}});
    longerChannel[3] = static_cast<char>(120);  // the channel's length runs past the end
    const std::vector<std::string> cases{
        "", "M", wrongKind, unknownKind, tooManyChannels, longerChannel, line.substr(0, line.size() - 1),
        line + line.substr(2),  // two events where one belongs
    };
    for (const std::string& bytes : cases) EXPECT_FALSE(DecodeBusPayload(bytes)) << bytes.size();
}

}  // namespace
}  // namespace sa::chat
