// The chat service's rules, driven directly with a recording transport and a fixed clock.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "net/chat/ChatProtocol.h"
#include "services/chat/ChatService.h"

namespace sa::chat {
namespace {

// Drives ChatService without sockets or threads: the tests play the transport, hand it encoded
// operations through OnPacket together with the current time, and read its answers from a
// Recorder. Recorder files events by session in the order sent and keeps the latest drop code for
// each session. The service answers within the call, so tests assert right after it with no
// waiting. Clear forgets the events but keeps the drops; tests call it after their setup to see
// only what the next operation causes.
struct Recorder final : ChatOutbox {
    std::map<SessionId, std::vector<ChatEvent>> sent;
    std::map<SessionId, ChatDisconnectCode> dropped;

    void Send(const SessionId session, const ChatEvent& event) override { sent[session].push_back(event); }
    void Drop(const SessionId session, const ChatDisconnectCode code) override { dropped[session] = code; }

    // Picks the events of one type out of a session's list, in the order sent. A session that got
    // nothing yields an empty vector, and the results are copies, so they survive Clear.
    template <typename T>
    std::vector<T> Of(const SessionId session) const {
        std::vector<T> out;
        if (const auto it = sent.find(session); it != sent.end()) {
            for (const ChatEvent& e : it->second) {
                if (const T* t = std::get_if<T>(&e)) out.push_back(*t);
            }
        }
        return out;
    }
    void Clear() { sent.clear(); }
};

// Goes through the real encoder, so each operation in these tests also passes the service's
// decoding.
std::vector<std::uint8_t> Bytes(const ChatOp& op) {
    const std::vector<char> bytes = EncodeOp(op);
    return {bytes.begin(), bytes.end()};
}

// The defaults, from 0 with count -1, ask for the whole kept history.
SubscribeOp Subscribe(const std::vector<std::string>& names, std::uint32_t from = 0, std::int32_t count = -1) {
    SubscribeOp op{{}, from, count};
    for (const auto& name : names) op.channels.push_back(ChannelItem{name});
    return op;
}

// Flattens the batches, so a test does not depend on how the service split the history among
// events.
std::vector<std::string> Senders(const std::vector<MessagesEvent>& batches) {
    std::vector<std::string> out;
    for (const auto& b : batches) {
        for (const auto& line : b.lines) out.push_back(line.sender);
    }
    return out;
}

std::vector<std::string> Texts(const std::vector<MessagesEvent>& batches) {
    std::vector<std::string> out;
    for (const auto& b : batches) {
        for (const auto& line : b.lines) out.push_back(line.text);
    }
    return out;
}

class ChatServiceTest : public ::testing::Test {
protected:
    // Options is static because it is called here while the fixture's members are still being
    // constructed.
    ChatServiceTest() : service(Options(), outbox) {}

    static ChatServiceOptions Options() {
        ChatServiceOptions options;
        options.appId = "app-1";
        // Far above what the tests send at one instant, such as 130 publishes, so the rate limit
        // stays out of the way. ChatServiceLimitsTest covers the limit itself.
        options.limits.operationsPerSecond = 1000;
        options.limits.operationsBurst = 1000;
        return options;
    }

    // Connects and authenticates a user on a new session.
    SessionId Join(const std::string& user) {
        const SessionId id = next++;
        service.OnPeerConnected(id, "127.0.0.1:1", now);
        Op(id, AuthenticateOp{"app-1", "1.0", user});
        return id;
    }
    void Op(const SessionId id, const ChatOp& op) { service.OnPacket(id, Bytes(op), now); }
    void Publish(const SessionId id, const std::string& channel, const std::string& text) {
        Op(id, PublishOp{channel, text});
    }

    // Declared before service, whose constructor takes it, so it also outlives the service.
    Recorder outbox;
    ChatService service;
    SessionId next = 1;
    // In milliseconds. It stands still unless a test moves it, so no timeout passes and no budget
    // refills between operations.
    std::int64_t now = 1000;
};

TEST_F(ChatServiceTest, AuthenticationAnswersWithTheUserId) {
    const SessionId a = Join("ann");
    ASSERT_EQ(outbox.Of<AuthenticatedEvent>(a).size(), 1u);
    EXPECT_EQ(outbox.Of<AuthenticatedEvent>(a)[0].userId, "ann");
    EXPECT_TRUE(service.IsOnline("ann"));
    EXPECT_EQ(service.Counters().users, 1u);
}

TEST_F(ChatServiceTest, TwoUsersOfOneDisplayNameStayApartAndTheirNameTravelsWithWhatTheySend) {
    // Like Join, but with a display name, which Join leaves out.
    const auto join = [&](const std::string& user, const std::string& name) {
        const SessionId id = next++;
        service.OnPeerConnected(id, "127.0.0.1:1", now);
        Op(id, AuthenticateOp{"app-1", "1.0", user, name});
        return id;
    };
    const SessionId first = join("u1-0001", "Guest-000");
    Op(first, Subscribe({"room"}));
    Publish(first, "room", "earlier");
    const SessionId second = join("u2-0002", "Guest-000");
    Op(second, Subscribe({"room"}));
    EXPECT_TRUE(outbox.dropped.empty()) << "one name, two users: nobody is pushed out";
    const std::vector<MessagesEvent> history = outbox.Of<MessagesEvent>(second);
    ASSERT_EQ(history.size(), 1u);
    ASSERT_EQ(history[0].lines.size(), 1u);
    EXPECT_EQ(history[0].lines[0].sender, "u1-0001");
    EXPECT_EQ(history[0].lines[0].senderName, "Guest-000") << "history keeps the name";

    outbox.Clear();
    const SessionId carol = join("u3-0003", "Carol");
    Op(carol, PrivateMessageOp{"u2-0002", "psst"});
    // Private messages are routed by user id: first has the same display name as the target and
    // must get nothing.
    EXPECT_TRUE(outbox.Of<PrivateMessageEvent>(first).empty());
    const std::vector<PrivateMessageEvent> got = outbox.Of<PrivateMessageEvent>(second);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sender, "u3-0003");
    EXPECT_EQ(got[0].senderName, "Carol");

    // A name the protocol does not accept (a control character) ends the connection undecoded.
    service.OnPeerConnected(99, "127.0.0.1:1", now);
    Op(99, AuthenticateOp{"app-1", "1.0", "u4-0004", "bad\nname"});
    EXPECT_FALSE(service.IsOnline("u4-0004"));
}

TEST(ChatServiceIdentity, AUserIdNeedsItsTicketAndARefusedClaimPushesNobodyOut) {
    Recorder outbox;
    ChatServiceOptions options;
    options.appId = "app-1";
    // Accepts exactly one pair of user id and ticket.
    options.identity = [](const std::string& user, const std::string& ticket) { return user == "u1-0001" && ticket == "t1"; };
    ChatService service(options, outbox);
    // Each call is a new connection claiming the same user id, so an accepted claim would replace
    // the current holder.
    const auto claim = [&](const SessionId id, const std::string& ticket) {
        service.OnPeerConnected(id, "127.0.0.1:1", 1000);
        service.OnPacket(id, Bytes(AuthenticateOp{"app-1", "1.0", "u1-0001", "Guest-000", ticket}), 1000);
    };
    claim(1, "t1");
    ASSERT_EQ(outbox.Of<AuthenticatedEvent>(1).size(), 1u);
    // The last ticket differs by a trailing space, so it shows that tickets reach the check
    // untrimmed.
    for (const char* forged : {"", "t2", "t1 "}) {
        claim(2, forged);
        EXPECT_EQ(outbox.dropped[2], ChatDisconnectCode::NotAuthenticated) << "'" << forged << "'";
        // Holds only if the ticket is checked before the older connection is replaced; in the
        // other order a bad claim would still log session 1 out.
        EXPECT_FALSE(outbox.dropped.contains(1)) << "the holder keeps its chat";
        // Cleared so that the next round cannot pass on the drop recorded in this one.
        outbox.dropped.erase(2);
    }
    EXPECT_TRUE(service.IsOnline("u1-0001"));
}

TEST_F(ChatServiceTest, WrongAppIdIsRefused) {
    service.OnPeerConnected(7, "127.0.0.1:1", now);
    Op(7, AuthenticateOp{"app-2", "1.0", "ann"});
    ASSERT_TRUE(outbox.dropped.contains(7));
    EXPECT_EQ(outbox.dropped[7], ChatDisconnectCode::WrongAppId);
    EXPECT_FALSE(service.IsOnline("ann"));
    EXPECT_EQ(service.Counters().refused, 1u);
}

TEST_F(ChatServiceTest, OperationBeforeAuthenticationDropsThePeer) {
    service.OnPeerConnected(7, "127.0.0.1:1", now);
    Op(7, Subscribe({"room"}));
    EXPECT_EQ(outbox.dropped[7], ChatDisconnectCode::NotAuthenticated);
    // The refused subscribe must not leave an empty channel behind either.
    EXPECT_EQ(service.FindChannel("room"), nullptr);
}

TEST_F(ChatServiceTest, PeerThatNeverAuthenticatesIsDroppedAfterTheTimeout) {
    service.OnPeerConnected(7, "127.0.0.1:1", now);
    // Tick takes the time as an argument, so now itself stays unchanged. The timeout lies between
    // the two calls: 4 seconds is still fine, 6 is too long.
    service.Tick(now + 4000);
    EXPECT_FALSE(outbox.dropped.contains(7));
    service.Tick(now + 6000);
    EXPECT_EQ(outbox.dropped[7], ChatDisconnectCode::NotAuthenticated);
}

TEST_F(ChatServiceTest, MalformedPacketDropsThePeerAndTouchesNothing) {
    const SessionId a = Join("ann");
    Op(a, Subscribe({"room"}));
    const SessionId b = Join("bob");
    Op(b, Subscribe({"room"}));
    outbox.Clear();
    const std::vector<std::uint8_t> garbage{0x93, 0x43, 0xA4, 'r', 'o'};  // a publish cut short
    // Calls OnPacket directly because Op can send only what the encoder produces.
    service.OnPacket(b, garbage, now);
    EXPECT_EQ(outbox.dropped[b], ChatDisconnectCode::Malformed);
    EXPECT_EQ(service.Counters().malformed, 1u);
    // ann sees bob leave and nothing else.
    ASSERT_EQ(outbox.Of<UserUnsubscribedEvent>(a).size(), 1u);
    EXPECT_TRUE(outbox.Of<MessagesEvent>(a).empty());
}

TEST_F(ChatServiceTest, PublishReachesEverySubscriberWithTheAuthenticatedSender) {
    const SessionId a = Join("ann");
    const SessionId b = Join("bob");
    const SessionId c = Join("cid");
    const SessionId outsider = Join("dan");
    for (const SessionId id : {a, b, c}) Op(id, Subscribe({"room"}));
    outbox.Clear();
    Publish(b, "room", "hello");
    for (const SessionId id : {a, b, c}) {
        const auto messages = outbox.Of<MessagesEvent>(id);
        ASSERT_EQ(messages.size(), 1u) << id;
        // PublishOp carries only channel and text, so the sender has to come from the session that
        // authenticated.
        EXPECT_EQ(Senders(messages), std::vector<std::string>{"bob"});
        EXPECT_EQ(Texts(messages), std::vector<std::string>{"hello"});
        EXPECT_EQ(messages[0].firstMessageId, 1u);
    }
    EXPECT_TRUE(outbox.Of<MessagesEvent>(outsider).empty());
}

TEST_F(ChatServiceTest, PublishToAChannelNotSubscribedIsRefused) {
    const SessionId a = Join("ann");
    const SessionId b = Join("bob");
    Op(a, Subscribe({"room"}));
    outbox.Clear();
    Publish(b, "room", "sneaky");
    ASSERT_EQ(outbox.Of<ErrorEvent>(b).size(), 1u);
    EXPECT_EQ(outbox.Of<ErrorEvent>(b)[0].code, static_cast<std::int32_t>(ChatErrorCode::NotSubscribed));
    EXPECT_TRUE(outbox.Of<MessagesEvent>(a).empty());
    // The refused text must not turn up later through the history. The channel exists here because
    // ann is still a member.
    EXPECT_TRUE(service.FindChannel("room")->History(0, -1).empty());
}

struct HistoryCase {
    const char* name;
    // Exclusive: only messages with a greater id are wanted. Ids start at 1, so 0 means from the
    // beginning.
    std::uint32_t fromMessageId;
    // -1 sets no limit, 0 asks for nothing, and n keeps the newest n of the messages after
    // fromMessageId. From 1 with count 2, m2 to m5 qualify and m4 and m5 are delivered.
    std::int32_t count;
    std::vector<std::string> expected;
};

// Takes WithParamInterface rather than TestWithParam because ChatServiceTest already derives from
// testing::Test, which must be inherited only once.
class ChatHistoryTest : public ChatServiceTest, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(ChatHistoryTest, SubscribeDeliversTheAskedHistory) {
    const SessionId a = Join("ann");
    Op(a, Subscribe({"room"}));
    for (const char* text : {"m1", "m2", "m3", "m4", "m5"}) Publish(a, "room", text);
    const SessionId b = Join("bob");
    // Cleared after the join, so the first event recorded for bob below answers the subscribe and
    // not the authentication.
    outbox.Clear();
    Op(b, Subscribe({"room"}, GetParam().fromMessageId, GetParam().count));
    EXPECT_EQ(Texts(outbox.Of<MessagesEvent>(b)), GetParam().expected);
    // Subscribed comes before the history.
    ASSERT_FALSE(outbox.sent[b].empty());
    EXPECT_TRUE(std::holds_alternative<SubscribedEvent>(outbox.sent[b][0]));
}

// FarAhead is above the signed 32-bit maximum of 2147483647; treated as signed it would turn
// negative and let the whole history through.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatHistoryTest,
    ::testing::Values(HistoryCase{"All", 0, -1, {"m1", "m2", "m3", "m4", "m5"}},
                      HistoryCase{"LastTwo", 0, 2, {"m4", "m5"}},
                      HistoryCase{"None", 0, 0, {}},
                      HistoryCase{"MoreThanKept", 0, 50, {"m1", "m2", "m3", "m4", "m5"}},
                      HistoryCase{"AfterId3", 3, -1, {"m4", "m5"}},
                      HistoryCase{"AfterId1LastTwo", 1, 2, {"m4", "m5"}},
                      HistoryCase{"AfterId4LastThree", 4, 3, {"m5"}},
                      HistoryCase{"AfterNewest", 5, -1, {}},
                      HistoryCase{"FarAhead", 4000000000u, -1, {}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ChatServiceTest, HistoryKeepsOnlyTheLastHundredByDefault) {
    const SessionId a = Join("ann");
    Op(a, Subscribe({"room"}));
    for (int i = 1; i <= 130; ++i) Publish(a, "room", "m" + std::to_string(i));
    const SessionId b = Join("bob");
    outbox.Clear();
    Op(b, Subscribe({"room"}));
    const auto batches = outbox.Of<MessagesEvent>(b);
    const auto texts = Texts(batches);
    ASSERT_EQ(texts.size(), 100u);
    // 130 published less 100 kept drops m1 to m30.
    EXPECT_EQ(texts.front(), "m31");
    EXPECT_EQ(texts.back(), "m130");
    // Messages keep their ids when older ones fall out, so the first one left is still 31, not 1.
    EXPECT_EQ(batches.front().firstMessageId, 31u);
}

TEST_F(ChatServiceTest, LongHistoryIsSplitIntoBatchesThatEachFitAPacket) {
    const SessionId a = Join("ann");
    Op(a, Subscribe({"room"}));
    const std::string big(1024, 'x');
    // About 40 KB of text in total, which the check below expects to need more than one batch.
    for (int i = 0; i < 40; ++i) Publish(a, "room", big);
    const SessionId b = Join("bob");
    outbox.Clear();
    Op(b, Subscribe({"room"}));
    const auto batches = outbox.Of<MessagesEvent>(b);
    ASSERT_GT(batches.size(), 1u);
    std::uint32_t expectedId = 1;
    for (std::size_t i = 0; i < batches.size(); ++i) {
        // Set on each batch except the last, which tells the client where the history ends.
        EXPECT_EQ(batches[i].more, i + 1 < batches.size());
        // Batches follow on without gap or overlap: if the first held 15 lines, the second would
        // have to start at id 16.
        EXPECT_EQ(batches[i].firstMessageId, expectedId);
        expectedId += static_cast<std::uint32_t>(batches[i].lines.size());
        EXPECT_LE(EncodeEvent(batches[i]).size(), kMaxPacketBytes);
    }
    EXPECT_EQ(Texts(batches).size(), 40u);
}

TEST_F(ChatServiceTest, SecondSubscribeIsConfirmedWithoutHistoryOrNotices) {
    const SessionId a = Join("ann");
    const SessionId b = Join("bob");
    Op(a, Subscribe({"room"}));
    Op(b, Subscribe({"room"}));
    Publish(a, "room", "once");
    outbox.Clear();
    Op(b, Subscribe({"room"}));
    const auto answers = outbox.Of<SubscribedEvent>(b);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0].results.size(), 1u);
    EXPECT_TRUE(answers[0].results[0].ok);
    EXPECT_TRUE(outbox.Of<MessagesEvent>(b).empty());
    EXPECT_TRUE(outbox.Of<UserSubscribedEvent>(a).empty());
    // A second subscribe must not add the member twice, or each later message would reach bob
    // twice.
    EXPECT_EQ(service.FindChannel("room")->Members().size(), 2u);
}

TEST_F(ChatServiceTest, SubscribeAndUnsubscribeNoticesReachTheOtherMembersOnly) {
    const SessionId a = Join("ann");
    Op(a, Subscribe({"room"}));
    const SessionId b = Join("bob");
    outbox.Clear();
    Op(b, Subscribe({"room"}));
    ASSERT_EQ(outbox.Of<UserSubscribedEvent>(a).size(), 1u);
    EXPECT_EQ(outbox.Of<UserSubscribedEvent>(a)[0].user, "bob");
    EXPECT_EQ(outbox.Of<UserSubscribedEvent>(a)[0].channel, "room");
    // The one who joins gets only its own confirmation, not the notice meant for the others.
    EXPECT_TRUE(outbox.Of<UserSubscribedEvent>(b).empty());

    outbox.Clear();
    Op(b, UnsubscribeOp{{ChannelItem{"room"}, ChannelItem{"elsewhere"}}});
    ASSERT_EQ(outbox.Of<UnsubscribedEvent>(b).size(), 1u);
    ASSERT_EQ(outbox.Of<UnsubscribedEvent>(b)[0].channels.size(), 1u);  // only what it was in
    EXPECT_EQ(outbox.Of<UnsubscribedEvent>(b)[0].channels[0].name, "room");
    ASSERT_EQ(outbox.Of<UserUnsubscribedEvent>(a).size(), 1u);
    EXPECT_EQ(outbox.Of<UserUnsubscribedEvent>(a)[0].user, "bob");
}

TEST_F(ChatServiceTest, DisconnectTellsEveryChannelAndFreesTheUserId) {
    const SessionId a = Join("ann");
    const SessionId b = Join("bob");
    Op(a, Subscribe({"one", "two"}));
    Op(b, Subscribe({"one", "two"}));
    outbox.Clear();
    service.OnPeerDisconnected(b, now);
    const auto notices = outbox.Of<UserUnsubscribedEvent>(a);
    // One notice for each channel bob was in; the checks below also fix their order.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].channel, "one");
    EXPECT_EQ(notices[1].channel, "two");
    EXPECT_FALSE(service.IsOnline("bob"));
    // bob comes back and finds the history the channel kept.
    Publish(a, "one", "while away");
    const SessionId again = Join("bob");
    Op(again, Subscribe({"one"}));
    EXPECT_EQ(Texts(outbox.Of<MessagesEvent>(again)), std::vector<std::string>{"while away"});
}

TEST_F(ChatServiceTest, SameUserIdAgainReplacesTheOlderConnection) {
    const SessionId a = Join("ann");
    const SessionId old = Join("bob");
    Op(a, Subscribe({"room"}));
    Op(old, Subscribe({"room"}));
    outbox.Clear();
    const SessionId fresh = Join("bob");
    EXPECT_EQ(outbox.dropped[old], ChatDisconnectCode::ReplacedByNewer);
    EXPECT_EQ(outbox.Of<AuthenticatedEvent>(fresh).size(), 1u);
    // Subscriptions do not pass to the new connection: ann hears bob leave, and the new session
    // has to subscribe again before it can publish.
    ASSERT_EQ(outbox.Of<UserUnsubscribedEvent>(a).size(), 1u);
    // The old transport closing later must not log the new one out.
    service.OnPeerDisconnected(old, now);
    EXPECT_TRUE(service.IsOnline("bob"));
    Op(fresh, Subscribe({"room"}));
    Publish(fresh, "room", "back");
    EXPECT_EQ(Senders(outbox.Of<MessagesEvent>(a)), std::vector<std::string>{"bob"});
}

TEST_F(ChatServiceTest, PrivateMessageReachesTheTargetAndTheSenderOnly) {
    const SessionId a = Join("ann");
    const SessionId b = Join("bob");
    const SessionId c = Join("cid");
    outbox.Clear();
    Op(a, PrivateMessageOp{"bob", "psst"});
    for (const SessionId id : {a, b}) {
        const auto got = outbox.Of<PrivateMessageEvent>(id);
        ASSERT_EQ(got.size(), 1u) << id;
        EXPECT_EQ(got[0].sender, "ann");
        EXPECT_EQ(got[0].message, "psst");
        // Both sides get the same channel name, so the sender's copy is not named after the other
        // person.
        EXPECT_EQ(got[0].channelName, "ann:bob");
    }
    EXPECT_TRUE(outbox.Of<PrivateMessageEvent>(c).empty());
}

TEST_F(ChatServiceTest, PrivateMessageToSomeoneOfflineIsAnError) {
    const SessionId a = Join("ann");
    outbox.Clear();
    Op(a, PrivateMessageOp{"nobody", "hi"});
    ASSERT_EQ(outbox.Of<ErrorEvent>(a).size(), 1u);
    EXPECT_EQ(outbox.Of<ErrorEvent>(a)[0].code, static_cast<std::int32_t>(ChatErrorCode::UserOffline));
    // The sender's own copy comes only with a delivery; a failed message must not look as if it
    // had been sent.
    EXPECT_TRUE(outbox.Of<PrivateMessageEvent>(a).empty());
}

TEST_F(ChatServiceTest, StatusReachesEachChannelMateOnce) {
    const SessionId a = Join("ann");
    const SessionId b = Join("bob");
    const SessionId c = Join("cid");
    // ann and bob share two channels on purpose: an update sent per channel would reach bob twice.
    Op(a, Subscribe({"one", "two"}));
    Op(b, Subscribe({"one", "two"}));
    outbox.Clear();
    Op(a, SetStatusOp{2, true, "away"});
    const auto updates = outbox.Of<StatusUpdateEvent>(b);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].user, "ann");
    EXPECT_EQ(updates[0].status, 2);
    EXPECT_TRUE(updates[0].gotMessage);
    EXPECT_EQ(updates[0].message, "away");
    // The one who sets the status does not get its own update.
    EXPECT_TRUE(outbox.Of<StatusUpdateEvent>(a).empty());
    EXPECT_TRUE(outbox.Of<StatusUpdateEvent>(c).empty());
}

TEST_F(ChatServiceTest, ChannelsPerUserAreBounded) {
    const SessionId a = Join("ann");
    std::vector<std::string> names;
    // Fills the default allowance with c0 to c15.
    for (int i = 0; i < 16; ++i) names.push_back("c" + std::to_string(i));
    Op(a, Subscribe(names));
    outbox.Clear();
    // c16 would be the seventeenth channel. Results come back in the order asked, so index 0 is
    // c16 and index 1 is c0.
    Op(a, Subscribe({"c16", "c0"}));
    const auto answer = outbox.Of<SubscribedEvent>(a);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_FALSE(answer[0].results[0].ok);
    EXPECT_TRUE(answer[0].results[1].ok);  // already a member
    // A subscribe refused over the limit must not create the channel.
    EXPECT_EQ(service.FindChannel("c16"), nullptr);
}

TEST_F(ChatServiceTest, EmptyChannelIsForgottenAfterItsIdleTime) {
    const SessionId a = Join("ann");
    Op(a, Subscribe({"room"}));
    Publish(a, "room", "x");
    Op(a, UnsubscribeOp{{ChannelItem{"room"}}});
    // The channel became empty at now. It outlives 299 seconds and is gone after 301, so the idle
    // time lies between them.
    service.Tick(now + 299000);
    EXPECT_NE(service.FindChannel("room"), nullptr);
    service.Tick(now + 301000);
    EXPECT_EQ(service.FindChannel("room"), nullptr);
    EXPECT_EQ(service.Counters().channels, 0u);
}

TEST(ChatServiceLimitsTest, RateLimitRefusesThenDrops) {
    Recorder outbox;
    ChatServiceOptions options;
    options.limits.operationsPerSecond = 1;
    options.limits.operationsBurst = 3;
    options.limits.maxRateViolations = 2;
    ChatService service(options, outbox);
    service.OnPeerConnected(1, "127.0.0.1:1", 0);
    service.OnPacket(1, Bytes(AuthenticateOp{"any", "1", "ann"}), 0);
    // All three pass although the burst is 3 and the authentication came first, so authenticating
    // takes no token.
    for (int i = 0; i < 3; ++i) service.OnPacket(1, Bytes(SetStatusOp{i, false, ""}), 0);
    EXPECT_TRUE(outbox.Of<ErrorEvent>(1).empty());
    // The tokens are used up and the clock has not moved, so this and the next are refused with an
    // error. Two violations are allowed, so the peer stays connected.
    service.OnPacket(1, Bytes(SetStatusOp{9, false, ""}), 0);
    service.OnPacket(1, Bytes(SetStatusOp{9, false, ""}), 0);
    EXPECT_EQ(outbox.Of<ErrorEvent>(1).size(), 2u);
    EXPECT_FALSE(outbox.dropped.contains(1));
    // A second later one token is back.
    service.OnPacket(1, Bytes(SetStatusOp{9, false, ""}), 1000);
    EXPECT_EQ(outbox.Of<ErrorEvent>(1).size(), 2u);
    // The single token that came back is already spent, so all three are refused, which exceeds
    // the two allowed violations.
    for (int i = 0; i < 3; ++i) service.OnPacket(1, Bytes(SetStatusOp{9, false, ""}), 1000);
    EXPECT_EQ(outbox.dropped[1], ChatDisconnectCode::RateLimited);
    // Two refusals at time 0 and three at time 1000.
    EXPECT_EQ(service.Counters().rateLimited, 5u);
}

TEST(ChatServiceLimitsTest, ServerFullRefusesTheNewcomer) {
    Recorder outbox;
    ChatServiceOptions options;
    options.limits.maxUsers = 1;
    ChatService service(options, outbox);
    service.OnPeerConnected(1, "127.0.0.1:1", 0);
    // Session 1 has not authenticated yet, but it already takes the only place: the limit counts
    // connections from the moment they open.
    service.OnPeerConnected(2, "127.0.0.1:2", 0);
    EXPECT_FALSE(outbox.dropped.contains(1));
    EXPECT_EQ(outbox.dropped[2], ChatDisconnectCode::ServerFull);
}



// Measures encoded events, so the overhead around the texts counts as well.
std::size_t HistoryBytes(const std::vector<MessagesEvent>& batches) {
    std::size_t bytes = 0;
    for (const auto& b : batches) bytes += EncodeEvent(b).size();
    return bytes;
}

TEST_F(ChatServiceTest, HistoryReplayIsPaidForInBytesSoChurnCannotMultiplyIt) {
    const SessionId writer = Join("ann");
    Op(writer, Subscribe({"room"}));
    for (int i = 0; i < 100; ++i) Publish(writer, "room", std::string(1000, 'h'));
    const SessionId churner = Join("mallory");
    outbox.Clear();
    // The unsubscribe is what makes each round count: a repeated subscribe by a member brings no
    // history at all.
    for (int i = 0; i < 20; ++i) {
        Op(churner, Subscribe({"room"}));
        Op(churner, UnsubscribeOp{{ChannelItem{"room"}}});
    }
    // Read from the defaults because the fixture changes only the operation limits. The check
    // allows one packet more than this burst.
    const std::size_t limit = static_cast<std::size_t>(ChatServiceLimits{}.historyBytesBurst);
    // Twenty subscribes of a 100 KB history bring at most the burst, not 2 MB.
    EXPECT_LE(HistoryBytes(outbox.Of<MessagesEvent>(churner)), limit + kMaxPacketBytes);
    // A history held back for lack of budget is reported as an error, not left out silently.
    EXPECT_FALSE(outbox.Of<ErrorEvent>(churner).empty());
    // Someone else's budget is untouched: a newcomer gets the whole history at once.
    const SessionId honest = Join("bob");
    Op(honest, Subscribe({"room"}));
    EXPECT_EQ(Texts(outbox.Of<MessagesEvent>(honest)).size(), 100u);
    // And in time the churner's budget comes back.
    outbox.Clear();
    now += 10'000;
    // The loop ended with an unsubscribe, so this is a new join and asks for the history again.
    Op(churner, Subscribe({"room"}));
    EXPECT_EQ(Texts(outbox.Of<MessagesEvent>(churner)).size(), 100u);
}

}  // namespace
}  // namespace sa::chat
