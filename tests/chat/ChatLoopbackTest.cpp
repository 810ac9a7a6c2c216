// Real chat clients against a real chat server on 127.0.0.1 (ephemeral port): every callback of the
// listener, delivered from Service() on the test's thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <enet/enet.h>

#include "net/chat/ChatProtocol.h"
#include "net/wire/Enet.h"
#include "platform/chat.h"
#include "services/chat/ChatServer.h"

namespace sa {
namespace {

// Runs ChatClient objects against an in-process ChatServer over loopback and checks what their
// listeners record. The fixture starts the server; Connect builds a User, adds its raw pointer to
// the users list and pumps until it can chat. Tests then follow one pattern: act on a client, call
// PumpUntil with a condition on the recorders, and assert once it holds. PumpUntil services the
// listed clients and no others, so a client must be in the list to make progress and out of it
// before any pump that follows its destruction. This constant bounds each such wait.
constexpr auto kPatience = std::chrono::seconds(5);

struct Received {
    std::string channel;
    std::string sender;
    std::string text;
};

// Records every callback, and on which thread it came.
struct Recorder final : IChatClientListener {
    std::vector<std::string> calls;
    std::vector<ChatState> states;
    std::vector<Received> messages;
    // One entry for each OnGetMessages call, which tells one call with three lines, {3}, from
    // three calls with one line each, {1, 1, 1}.
    std::vector<std::size_t> batchSizes;
    std::vector<Received> privates;
    // The two user lists hold channel and user joined by a slash, such as room/bob, so one string
    // comparison checks both.
    std::vector<std::string> subscribed, unsubscribed, userSubscribed, userUnsubscribed, debug;
    // Flattened over all OnSubscribed calls like subscribed, so entry i here answers entry i there
    // as long as each call brings vectors of equal length.
    std::vector<bool> results;
    std::vector<std::string> statuses;
    // Taken when the recorder is constructed, so a User has to be created on the thread that will
    // later service it.
    std::thread::id thread = std::this_thread::get_id();
    // Stays set once a callback has come on another thread; later callbacks do not clear it.
    bool wrongThread = false;

    // Each override calls this first, so calls holds the callback names in order of arrival and
    // calls.back() names the latest of any kind.
    void Note(const std::string& call) {
        calls.push_back(call);
        if (std::this_thread::get_id() != thread) wrongThread = true;
    }
    void DebugReturn(DebugLevel, const std::string& message) override { Note("DebugReturn"); debug.push_back(message); }
    void OnDisconnected() override { Note("OnDisconnected"); }
    void OnConnected() override { Note("OnConnected"); }
    void OnChatStateChange(const ChatState state) override { Note("OnChatStateChange"); states.push_back(state); }
    void OnGetMessages(const std::string& channel, const std::vector<std::string>& senders,
                       const std::vector<std::string>& texts) override {
        Note("OnGetMessages");
        batchSizes.push_back(senders.size());
        // Pairs the two arrays by index. Only the length of senders bounds the loop, so texts must
        // be at least as long.
        for (std::size_t i = 0; i < senders.size(); ++i) messages.push_back({channel, senders[i], texts[i]});
    }
    void OnPrivateMessage(const std::string& sender, const std::string& message, const std::string& channel) override {
        Note("OnPrivateMessage");
        // Received is filled by position as channel, sender, text, while this callback gets
        // sender, message, channel; the reordering here is needed because all three are strings
        // and a mix-up would compile.
        privates.push_back({channel, sender, message});
    }
    void OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>& r) override {
        Note("OnSubscribed");
        subscribed.insert(subscribed.end(), channels.begin(), channels.end());
        results.insert(results.end(), r.begin(), r.end());
    }
    void OnUnsubscribed(const std::vector<std::string>& channels) override {
        Note("OnUnsubscribed");
        unsubscribed.insert(unsubscribed.end(), channels.begin(), channels.end());
    }
    void OnStatusUpdate(const std::string& user, const int status, bool, const std::string& message) override {
        Note("OnStatusUpdate");
        statuses.push_back(user + "=" + std::to_string(status) + ":" + message);
    }
    void OnUserSubscribed(const std::string& channel, const std::string& user) override {
        Note("OnUserSubscribed");
        userSubscribed.push_back(channel + "/" + user);
    }
    void OnUserUnsubscribed(const std::string& channel, const std::string& user) override {
        Note("OnUserUnsubscribed");
        userUnsubscribed.push_back(channel + "/" + user);
    }
};

// One chat user: a client and its recorder.
struct User {
    Recorder listener;
    // Declared after listener because it is constructed from it: members are destroyed in reverse,
    // so the listener outlives the client.
    ChatClient client{listener};
};

class ChatLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        chat::ChatServerOptions options;
        options.bindAddress = "127.0.0.1";
        // Port 0 makes the system pick a free port, so runs side by side do not compete for a
        // fixed one. Port() then gives the clients the real number.
        options.port = 0;
        options.service.appId = "test-app";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on against
        // a server that did not start.
        ASSERT_TRUE(server.Start(options));
        ASSERT_NE(server.Port(), 0);
    }

    // The default matches the id the server was started with; a test passes another one to be
    // refused.
    ChatAppSettings Settings(const std::string& appId = "test-app") const {
        return ChatAppSettings{"127.0.0.1", server.Port(), appId, "1.0"};
    }

    // Uses EXPECT rather than ASSERT because a fatal assertion returns without a value and cannot
    // stand in a function that returns one. After a failure the caller still gets a User, though
    // not one that can chat.
    std::unique_ptr<User> Connect(const std::string& name) {
        auto user = std::make_unique<User>();
        EXPECT_TRUE(user->client.Connect(Settings(), AuthenticationValues{name}));
        // Must come before the pump, which would otherwise never service this client and its
        // handshake would stall. The object lives on the heap, so the pointer stays good when the
        // unique_ptr is returned.
        users.push_back(user.get());
        EXPECT_TRUE(PumpUntil([&] { return user->client.CanChat(); })) << name;
        return user;
    }

    // Services every client until the condition holds (true) or patience runs out (false).
    bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            for (User* user : users) user->client.Service();
            // Checked after servicing, so even a condition that already holds costs one round of
            // Service() on the listed clients.
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The list does not own its entries. A test that keeps its User on the stack calls this before
    // the object goes out of scope.
    void Forget(const User* user) { std::erase(users, user); }

    // first, then second, so first hears of second (two connections' operations have no order).
    void SubscribeInTurn(User& first, User& second) {
        // A fatal assertion in this helper returns from the helper only; the calling test
        // continues.
        ASSERT_TRUE(first.client.Subscribe({"room"}));
        ASSERT_TRUE(PumpUntil([&] { return first.client.IsSubscribed("room"); }));
        ASSERT_TRUE(second.client.Subscribe({"room"}));
        // Expects exactly one join notice in total, so first must not have seen anybody join
        // before this call.
        ASSERT_TRUE(PumpUntil([&] { return first.listener.userSubscribed.size() == 1 && second.client.IsSubscribed("room"); }));
    }

    chat::ChatServer server;
    std::vector<User*> users;
};

TEST_F(ChatLoopbackTest, ConnectReportsStatesAndConnectedOnTheServiceThread) {
    const auto ann = Connect("ann");
    EXPECT_EQ(ann->listener.states,
              (std::vector<ChatState>{ChatState::ConnectingToServer, ChatState::Authenticating,
                                      ChatState::ConnectedToServer}));
    // The change to ConnectedToServer is reported before OnConnected, so OnConnected has to be the
    // last call recorded.
    EXPECT_EQ(ann->listener.calls.back(), "OnConnected");
    EXPECT_EQ(ann->client.UserId(), "ann");
    EXPECT_FALSE(ann->listener.wrongThread);
}

TEST_F(ChatLoopbackTest, SubscribeBringsHistoryAndPublishReachesEverySubscriber) {
    const auto ann = Connect("ann");
    ASSERT_TRUE(ann->client.Subscribe({"room"}));
    ASSERT_TRUE(PumpUntil([&] { return ann->client.IsSubscribed("room"); }));
    for (const char* text : {"one", "two", "three"}) ASSERT_TRUE(ann->client.PublishMessage("room", text));
    // Once ann has her own three messages back, the server has handled them all, so the
    // subscriptions below find a complete history.
    ASSERT_TRUE(PumpUntil([&] { return ann->listener.messages.size() == 3; }));

    const auto bob = Connect("bob");
    const auto cid = Connect("cid");
    // 0, -1 asks for everything kept. 1, 1 asks for the newest single message after id 1: ids 2
    // and 3 qualify, and "three" remains.
    ASSERT_TRUE(bob->client.Subscribe({"room"}, 0, -1));
    ASSERT_TRUE(cid->client.Subscribe({"room"}, 1, 1));
    ASSERT_TRUE(PumpUntil([&] { return bob->listener.messages.size() == 3 && cid->listener.messages.size() == 1; }));
    EXPECT_EQ(bob->listener.batchSizes, std::vector<std::size_t>{3});  // history as one call
    EXPECT_EQ(bob->listener.messages[0].text, "one");
    EXPECT_EQ(cid->listener.messages[0].text, "three");
    // Ids start at 1 within the channel, so three messages end at 3.
    EXPECT_EQ(bob->client.PublicChannels().at("room").LastMessageId, 3);

    ASSERT_TRUE(cid->client.PublishMessage("room", "hello all"));
    ASSERT_TRUE(PumpUntil([&] {
        // One new message on top of what each had: 3 + 1 for ann and bob, 1 + 1 for cid.
        return ann->listener.messages.size() == 4 && bob->listener.messages.size() == 4 &&
               cid->listener.messages.size() == 2;
    }));
    for (const User* user : {ann.get(), bob.get(), cid.get()}) {
        EXPECT_EQ(user->listener.messages.back().sender, "cid");
        EXPECT_EQ(user->listener.messages.back().text, "hello all");
        EXPECT_EQ(user->listener.messages.back().channel, "room");
    }
    EXPECT_TRUE(PumpUntil([&] { return ann->listener.userSubscribed.size() == 2; }));
    // bob and cid joined over separate connections, so their notices may come in either order;
    // sorting takes that order out of the comparison.
    std::sort(ann->listener.userSubscribed.begin(), ann->listener.userSubscribed.end());
    EXPECT_EQ(ann->listener.userSubscribed, (std::vector<std::string>{"room/bob", "room/cid"}));
}

TEST_F(ChatLoopbackTest, LongHistoryArrivesAsOneCallInOrder) {
    const auto ann = Connect("ann");
    ASSERT_TRUE(ann->client.Subscribe({"room"}));
    ASSERT_TRUE(PumpUntil([&] { return ann->client.IsSubscribed("room"); }));
    // Stay under the default rate limit: 20 at once, then 10 a second.
    for (int i = 0; i < 18; ++i) ASSERT_TRUE(ann->client.PublishMessage("room", std::to_string(i) + std::string(1000, '.')));
    ASSERT_TRUE(PumpUntil([&] { return ann->listener.messages.size() == 18; }));
    const auto bob = Connect("bob");
    ASSERT_TRUE(bob->client.Subscribe({"room"}));
    ASSERT_TRUE(PumpUntil([&] { return bob->listener.messages.size() == 18; }));
    EXPECT_EQ(bob->listener.batchSizes, std::vector<std::size_t>{18});
    for (int i = 0; i < 18; ++i) EXPECT_EQ(bob->listener.messages[i].text, std::to_string(i) + std::string(1000, '.'));
}

TEST_F(ChatLoopbackTest, PrivateMessageReachesTargetAndSender) {
    const auto ann = Connect("ann");
    const auto bob = Connect("bob");
    const auto cid = Connect("cid");
    ASSERT_TRUE(ann->client.SendPrivateMessage("bob", "psst"));
    ASSERT_TRUE(PumpUntil([&] { return ann->listener.privates.size() == 1 && bob->listener.privates.size() == 1; }));
    EXPECT_EQ(bob->listener.privates[0].sender, "ann");
    EXPECT_EQ(bob->listener.privates[0].text, "psst");
    EXPECT_EQ(bob->listener.privates[0].channel, "ann:bob");
    // A round trip of cid's own, so anything stray sent to cid before it has landed.
    ASSERT_TRUE(cid->client.SendPrivateMessage("cid", "note to self"));
    ASSERT_TRUE(PumpUntil([&] { return !cid->listener.privates.empty(); }));
    // cid is both sender and target here, and the message must be recorded once, not once for each
    // role.
    ASSERT_EQ(cid->listener.privates.size(), 1u);
    EXPECT_EQ(cid->listener.privates[0].text, "note to self");
    EXPECT_EQ(ann->listener.privates.size(), 1u);
}

TEST_F(ChatLoopbackTest, SecondSubscribeIsConfirmedWithoutDuplicates) {
    const auto ann = Connect("ann");
    const auto bob = Connect("bob");
    SubscribeInTurn(*ann, *bob);
    ASSERT_TRUE(ann->client.PublishMessage("room", "once"));
    // Makes sure "once" is in the channel's history before bob subscribes again; otherwise there
    // would be nothing that could be repeated.
    ASSERT_TRUE(PumpUntil([&] { return bob->listener.messages.size() == 1; }));
    ASSERT_TRUE(bob->client.Subscribe({"room"}));
    // The list adds up over calls: one confirmation from SubscribeInTurn and one from the second
    // Subscribe.
    ASSERT_TRUE(PumpUntil([&] { return bob->listener.subscribed.size() == 2; }));
    ASSERT_TRUE(ann->client.PublishMessage("room", "twice"));
    // The new message marks the end of the wait: a repeated history would have arrived ahead of it
    // and taken index 1.
    ASSERT_TRUE(PumpUntil([&] { return bob->listener.messages.size() == 2; }));
    EXPECT_EQ(bob->listener.messages[1].text, "twice");  // no history repeated before it
    EXPECT_EQ(bob->listener.results, (std::vector<bool>{true, true}));
    // Still the single notice from bob's first subscribe; the second one is not announced.
    EXPECT_EQ(ann->listener.userSubscribed.size(), 1u);
}

TEST_F(ChatLoopbackTest, DisconnectNotifiesTheChannelAndTheUserCanReconnect) {
    const auto ann = Connect("ann");
    auto bob = Connect("bob");
    SubscribeInTurn(*ann, *bob);

    bob->client.Disconnect();
    // Disconnect only starts the process; the final state arrives through servicing.
    ASSERT_TRUE(PumpUntil([&] { return bob->client.State() == ChatState::Disconnected; }));
    EXPECT_EQ(bob->client.DisconnectedCause(), ChatDisconnectCause::DisconnectByClientLogic);
    EXPECT_EQ(bob->listener.calls.back(), "OnDisconnected");
    EXPECT_TRUE(bob->client.PublicChannels().empty());
    ASSERT_TRUE(PumpUntil([&] { return ann->listener.userUnsubscribed.size() == 1; }));
    EXPECT_EQ(ann->listener.userUnsubscribed[0], "room/bob");
    EXPECT_FALSE(bob->client.PublishMessage("room", "after"));  // refused locally, says why
    EXPECT_FALSE(bob->listener.debug.empty());

    // Reuses the same client and recorder. The channel list was emptied by the disconnect, so bob
    // has to subscribe again, and the recorder still holds the calls from before.
    ASSERT_TRUE(bob->client.Connect(Settings(), AuthenticationValues{"bob"}));
    ASSERT_TRUE(PumpUntil([&] { return bob->client.CanChat(); }));
    ASSERT_TRUE(bob->client.Subscribe({"room"}));
    // Two in total: the join from SubscribeInTurn and the one after the reconnect.
    ASSERT_TRUE(PumpUntil([&] { return ann->listener.userSubscribed.size() == 2; }));
}

TEST_F(ChatLoopbackTest, SameUserIdElsewhereTakesOver) {
    auto first = Connect("ann");
    // first is still in the users list, so this call pumps both clients and first may already
    // learn here that it was replaced.
    const auto second = Connect("ann");
    ASSERT_TRUE(PumpUntil([&] { return first->client.State() == ChatState::Disconnected; }));
    EXPECT_EQ(first->client.DisconnectedCause(), ChatDisconnectCause::DuplicateUserId);
    EXPECT_TRUE(second->client.CanChat());
}

TEST_F(ChatLoopbackTest, ServerStopEndsEveryClientByServerLogic) {
    auto ann = Connect("ann");
    auto bob = Connect("bob");
    server.Stop();
    // Waits for both, since each client hears of the stop over its own connection.
    ASSERT_TRUE(PumpUntil([&] {
        return ann->client.State() == ChatState::Disconnected && bob->client.State() == ChatState::Disconnected;
    }));
    EXPECT_EQ(ann->client.DisconnectedCause(), ChatDisconnectCause::DisconnectByServerLogic);
    EXPECT_EQ(bob->listener.calls.back(), "OnDisconnected");
}

TEST_F(ChatLoopbackTest, WrongAppIdIsRefusedAsInvalidAuthentication) {
    // Built by hand because Connect expects the client to reach the chatting state, which must not
    // happen here.
    User user;
    users.push_back(&user);
    // True only says that the attempt has started; the server's refusal arrives later, through
    // servicing.
    ASSERT_TRUE(user.client.Connect(Settings("other-app"), AuthenticationValues{"ann"}));
    ASSERT_TRUE(PumpUntil([&] { return user.client.State() == ChatState::Disconnected; }));
    EXPECT_EQ(user.client.DisconnectedCause(), ChatDisconnectCause::InvalidAuthentication);
    EXPECT_EQ(std::count(user.listener.calls.begin(), user.listener.calls.end(), "OnConnected"), 0);
    EXPECT_EQ(server.Metrics().refused, 1u);
    Forget(&user);
}

TEST_F(ChatLoopbackTest, ClientRefusesBadInputBeforeSending) {
    const auto ann = Connect("ann");
    ASSERT_TRUE(ann->client.Subscribe({"room"}));
    ASSERT_TRUE(PumpUntil([&] { return ann->client.IsSubscribed("room"); }));
    // One byte too many: texts of 1024 bytes are accepted.
    EXPECT_FALSE(ann->client.PublishMessage("room", std::string(1025, 'a')));
    // The bytes 0xFF and 0xFE never occur in valid UTF-8.
    EXPECT_FALSE(ann->client.PublishMessage("room", "\xFF\xFE"));
    EXPECT_FALSE(ann->client.SendPrivateMessage("", "hi"));
    EXPECT_FALSE(ann->client.Subscribe({"room\n"}));
    // Not added to the users list: the refusal comes from Connect itself, so there is nothing to
    // pump.
    User nameless;
    EXPECT_FALSE(nameless.client.Connect(Settings(), AuthenticationValues{""}));
    // A refused Connect leaves the client in its initial state rather than in Disconnected.
    EXPECT_EQ(nameless.client.State(), ChatState::Uninitialized);
}

TEST_F(ChatLoopbackTest, UnansweredConnectEndsWithExceptionOnConnect) {
    // A host that holds a loopback port and never answers.
    wire::EnetLibrary enet;
    // Nothing ever services this host, and ENet answers connection requests only while its host is
    // serviced. Declared after enet so that it is destroyed first.
    const wire::EnetHostPtr silent = wire::CreateServerHost("127.0.0.1", 0, 1);
    ASSERT_TRUE(silent);
    User user;
    users.push_back(&user);
    ASSERT_TRUE(user.client.Connect(ChatAppSettings{"127.0.0.1", wire::BoundPort(silent.get()), "x", "1", 300},
                                    AuthenticationValues{"ann"}));
    ASSERT_TRUE(PumpUntil([&] { return user.client.State() == ChatState::Disconnected; }));
    EXPECT_EQ(user.client.DisconnectedCause(), ChatDisconnectCause::ExceptionOnConnect);
    Forget(&user);
}

TEST_F(ChatLoopbackTest, HeldSendingWaitsForService) {
    const auto ann = Connect("ann");
    ann->client.SetUseBackgroundWorkerForSending(false);
    ASSERT_TRUE(ann->client.Subscribe({"room"}));
    // A plain sleep on purpose: PumpUntil would call Service() and let the held operation go. The
    // pause gives a subscribe sent too early time to reach the server and show up in its channel
    // count.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.Metrics().channels, 0u);  // still held on this side
    ASSERT_TRUE(PumpUntil([&] { return ann->client.IsSubscribed("room"); }));
}

// A raw ENet peer that speaks the protocol badly: the server drops it and keeps serving others.
TEST_F(ChatLoopbackTest, ForgedAndMalformedTrafficIsRefusedAndChangesNothingElsewhere) {
    const auto ann = Connect("ann");
    ASSERT_TRUE(ann->client.Subscribe({"room"}));
    ASSERT_TRUE(PumpUntil([&] { return ann->client.IsSubscribed("room"); }));

    struct Case {
        const char* name;
        std::vector<char> packet;
    };
    // Well formed in itself; what makes it unacceptable is that this peer has not authenticated.
    const std::vector<char> unauthenticatedPublish = chat::EncodeOp(chat::PublishOp{"room", "spoof"});
    // Written out by hand to carry a user id that is not UTF-8: 0xC3 calls for a continuation
    // byte, and 0x28 is not one.
    const std::vector<char> invalidUtf8{static_cast<char>(0x94), static_cast<char>(chat::AuthenticateOp::kType),
                                        static_cast<char>(0xA1), 'x', static_cast<char>(0xA1), '1',
                                        static_cast<char>(0xA2), static_cast<char>(0xC3), static_cast<char>(0x28)};
    // Each case gets its own host and connection, so the drop seen in one cannot be left over from
    // the other.
    for (const Case& c : {Case{"unauthenticated publish", unauthenticatedPublish}, Case{"invalid UTF-8 id", invalidUtf8}}) {
        wire::EnetLibrary enet;
        wire::EnetHostPtr host = wire::CreateClientHost();
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = server.Port();
        ENetPeer* peer = enet_host_connect(host.get(), &address, wire::kChannelCount, 0);
        ENetEvent event;
        // Waits up to two seconds for the first event; a return value of 0 means that none came in
        // time.
        ASSERT_GT(enet_host_service(host.get(), &event, 2000), 0) << c.name;
        ASSERT_EQ(event.type, ENET_EVENT_TYPE_CONNECT) << c.name;
        wire::SendBytes(peer, wire::kReliableChannel, c.packet);
        bool dropped = false;
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        // Servicing the host also sends what is queued, so this loop is needed for the packet to
        // go out as well as for seeing the disconnect.
        while (!dropped && std::chrono::steady_clock::now() < deadline) {
            if (enet_host_service(host.get(), &event, 10) > 0) {
                // ENet hands a received packet over to the caller, who has to destroy it.
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
                dropped = event.type == ENET_EVENT_TYPE_DISCONNECT;
            }
        }
        EXPECT_TRUE(dropped) << c.name;
    }
    // ann is still served and saw nothing of it.
    ASSERT_TRUE(ann->client.PublishMessage("room", "still here"));
    ASSERT_TRUE(PumpUntil([&] { return ann->listener.messages.size() == 1; }));
    EXPECT_EQ(ann->listener.messages[0].sender, "ann");
    // At least one drop for each of the two cases.
    EXPECT_GE(server.Metrics().dropped, 2u);
}

}  // namespace
}  // namespace sa
