// Chat across two real snake-arena-server nodes that share a Redis of the test's own: channel
// messages, history, private messages, status updates and membership notices cross between the
// nodes; a chat ticket from one node's rooms service admits its user on the other node's chat and a
// forged or absent one does not; one chat connection per user id across nodes; the users of a node
// that died are offline once the node leaves the directory, and their channel mates on the other
// nodes hear once that they left; local chat goes on while Redis is away, and crossing resumes once
// it is back.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RedisServer.h"
#include "net/rooms/RoomsClient.h"
#include "platform/chat.h"
#include "tests/support/ServerProcess.h"

namespace sa {
namespace {

using namespace std::chrono_literals;

// Everything a chat client was told, in order.
class Recorder final : public IChatClientListener {
public:
    std::vector<std::string> lines;       // "channel|sender|text" of every message, history included
    std::vector<std::string> privates;    // "sender|text"
    std::vector<std::string> statuses;    // "user|status|message"
    std::vector<std::string> joined;      // "channel|user"
    std::vector<std::string> left;
    std::vector<std::string> errors;
    bool subscribed = false;

    void DebugReturn(DebugLevel level, const std::string& text) override {
        if (level == DebugLevel::Error) errors.push_back(text);
    }
    void OnDisconnected() override {}
    void OnConnected() override {}
    void OnChatStateChange(ChatState) override {}
    void OnGetMessages(const std::string& channel, const std::vector<std::string>& senders,
                       const std::vector<std::string>& messages) override {
        for (std::size_t i = 0; i < senders.size(); ++i) lines.push_back(channel + "|" + senders[i] + "|" + messages[i]);
    }
    void OnPrivateMessage(const std::string& sender, const std::string& message, const std::string&) override {
        privates.push_back(sender + "|" + message);
    }
    void OnSubscribed(const std::vector<std::string>&, const std::vector<bool>& results) override {
        subscribed = !results.empty() && results.front();
    }
    void OnUnsubscribed(const std::vector<std::string>&) override {}
    void OnStatusUpdate(const std::string& user, int status, bool, const std::string& message) override {
        statuses.push_back(user + "|" + std::to_string(status) + "|" + message);
    }
    void OnUserSubscribed(const std::string& channel, const std::string& user) override { joined.push_back(channel + "|" + user); }
    void OnUserUnsubscribed(const std::string& channel, const std::string& user) override { left.push_back(channel + "|" + user); }
};

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A node: one snake-arena-server with its own ports, in the cluster of the given Redis.
struct Node {
    std::unique_ptr<test::ServerProcess> process;
    int rooms = 0;
    int chat = 0;

    Node(const std::filesystem::path& folder, const std::string& id, const std::uint16_t redisPort) {
        const auto config = folder / (id + ".toml");
        std::ofstream(config) << "[cluster]\nredis = \"127.0.0.1:" << redisPort << "\"\nnode_id = \"" << id << "\"\n";
        process = std::make_unique<test::ServerProcess>(
            std::vector<std::string>{SA_SERVER_BINARY, "--rooms-port", "0", "--chat-port", "0", "--metrics-port", "-1",
                                     "--bind", "127.0.0.1", "--workers", "1", "--config", config.string()},
            folder / (id + ".log"));
        if (const auto ports = process->Ports(); ports && ports->is_object()) {
            rooms = (*ports)["rooms_port"];
            chat = (*ports)["chat_port"];
        }
    }
    std::string Log() const { return process->Log(); }
};

std::size_t Count(const std::vector<std::string>& list, const std::string& item) {
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), item));
}

// A player: its rooms connection (for the chat ticket) on one node and its chat client on another
// or the same. Every wait services both.
struct Player {
    std::string id;
    RoomsClient rooms;
    Recorder heard;
    ChatClient chat{heard};

    Player(std::string userId, const Node& roomsNode) : id(std::move(userId)) {
        rooms.Connect({"127.0.0.1:" + std::to_string(roomsNode.rooms), "", "1", id, id});
        Until([&] { return !rooms.ChatTicket().empty(); });
    }
    bool ConnectChat(const Node& chatNode, const std::string& ticket) {
        return chat.Connect(ChatAppSettings{"127.0.0.1", static_cast<std::uint16_t>(chatNode.chat), "any", "1"},
                            AuthenticationValues{id, id, ticket});
    }
    bool Join(const Node& chatNode, const std::string& channel) {
        return ConnectChat(chatNode, rooms.ChatTicket()) && Until([&] { return chat.CanChat(); }) &&
               chat.Subscribe({channel}) && Until([&] { return heard.subscribed; });
    }
    void Service() {
        rooms.Service();
        rooms.Flush();
        chat.Service();
    }
    bool Until(const std::function<bool()>& done, const std::chrono::milliseconds patience = 8s) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            Service();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
};

// Services every player until done() holds (or the patience runs out).
bool AllUntil(const std::vector<Player*>& players, const std::function<bool()>& done, const std::chrono::milliseconds patience = 8s) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        for (Player* p : players) p->Service();
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

class ChatClusterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(redis.Ok());
        folder = std::filesystem::temp_directory_path() / ("sa-chat-cluster-" + std::to_string(getpid()) + "-" +
                                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        a = std::make_unique<Node>(folder, "node-a", redis.Port());
        b = std::make_unique<Node>(folder, "node-b", redis.Port());
        ASSERT_GT(a->chat, 0) << a->Log();
        ASSERT_GT(b->chat, 0) << b->Log();
    }
    void TearDown() override {
        a.reset();
        b.reset();
        std::filesystem::remove_all(folder);
    }

    test::RedisServer redis;
    std::filesystem::path folder;
    std::unique_ptr<Node> a, b;
};

TEST_F(ChatClusterTest, ChannelMessagesAndHistoryCrossNodes) {
    Player ann("ann", *a);
    ASSERT_TRUE(ann.Join(*a, "room-1"));
    ASSERT_TRUE(ann.chat.PublishMessage("room-1", "first"));
    ASSERT_TRUE(ann.Until([&] { return Contains(ann.heard.lines, "room-1|ann|first"); }));

    // Bob on the other node gets what was said before he came, from the shared history.
    Player bob("bob", *b);
    ASSERT_TRUE(bob.Join(*b, "room-1"));
    ASSERT_TRUE(bob.Until([&] { return Contains(bob.heard.lines, "room-1|ann|first"); })) << b->Log();
    ASSERT_TRUE(AllUntil({&ann, &bob}, [&] { return Contains(ann.heard.joined, "room-1|bob"); }));

    ASSERT_TRUE(ann.chat.PublishMessage("room-1", "second"));
    ASSERT_TRUE(AllUntil({&ann, &bob}, [&] { return Contains(bob.heard.lines, "room-1|ann|second"); })) << a->Log() << b->Log();
    ASSERT_TRUE(bob.chat.PublishMessage("room-1", "answer"));
    ASSERT_TRUE(AllUntil({&ann, &bob}, [&] { return Contains(ann.heard.lines, "room-1|bob|answer"); })) << a->Log() << b->Log();
    // Each heard every message once: the own node does not hear its publishes back from Redis.
    EXPECT_EQ(std::count(ann.heard.lines.begin(), ann.heard.lines.end(), "room-1|ann|second"), 1);
    EXPECT_EQ(std::count(bob.heard.lines.begin(), bob.heard.lines.end(), "room-1|ann|first"), 1);

    // A late subscriber on node A gets the whole history, in order, whichever node each came from.
    Player cat("cat", *a);
    ASSERT_TRUE(cat.Join(*b, "room-1"));
    ASSERT_TRUE(cat.Until([&] { return cat.heard.lines.size() >= 3; }));
    EXPECT_EQ(cat.heard.lines, (std::vector<std::string>{"room-1|ann|first", "room-1|ann|second", "room-1|bob|answer"}));

    bob.chat.Disconnect();
    ASSERT_TRUE(AllUntil({&ann, &bob}, [&] { return Contains(ann.heard.left, "room-1|bob"); }));
}

TEST_F(ChatClusterTest, PrivateMessagesAndStatusReachAUserOnTheOtherNode) {
    Player ann("ann", *a);
    Player bob("bob", *b);
    ASSERT_TRUE(ann.Join(*a, "room-2"));
    ASSERT_TRUE(bob.Join(*b, "room-2"));

    ASSERT_TRUE(ann.chat.SendPrivateMessage("bob", "psst"));
    ASSERT_TRUE(AllUntil({&ann, &bob}, [&] { return Contains(bob.heard.privates, "ann|psst"); })) << a->Log() << b->Log();
    EXPECT_TRUE(Contains(ann.heard.privates, "ann|psst"));  // the sender's own copy

    // Nobody of that name on any node: the sender is told, nothing crosses.
    ASSERT_TRUE(ann.chat.SendPrivateMessage("nobody", "hello?"));
    ASSERT_TRUE(ann.Until([&] { return !ann.heard.errors.empty(); }));
    EXPECT_NE(ann.heard.errors.back().find("not online"), std::string::npos) << ann.heard.errors.back();

    const std::string away = "away";
    ASSERT_TRUE(bob.chat.SetOnlineStatus(3, &away));
    ASSERT_TRUE(AllUntil({&ann, &bob}, [&] { return Contains(ann.heard.statuses, "bob|3|away"); })) << a->Log() << b->Log();
    // Sharing two channels, ann still hears the update once.
    ASSERT_TRUE(ann.chat.Subscribe({"room-3"}));
    ASSERT_TRUE(ann.Until([&] { return ann.chat.IsSubscribed("room-3"); }));
    ASSERT_TRUE(bob.chat.Subscribe({"room-3"}));
    ASSERT_TRUE(AllUntil({&ann, &bob}, [&] { return Contains(ann.heard.joined, "room-3|bob"); })) << a->Log() << b->Log();
    ASSERT_TRUE(bob.chat.SetOnlineStatus(4));
    ASSERT_TRUE(AllUntil({&ann, &bob}, [&] { return Contains(ann.heard.statuses, "bob|4|"); }));
    ASSERT_TRUE(ann.chat.PublishMessage("room-3", "fence"));  // everything bob's update sent is in by the time this is
    ASSERT_TRUE(AllUntil({&ann, &bob}, [&] { return Contains(bob.heard.lines, "room-3|ann|fence"); }));
    EXPECT_EQ(std::count(ann.heard.statuses.begin(), ann.heard.statuses.end(), "bob|4|"), 1);
}

// A node that dies (killed, or hung with its connections open) takes its users' presence with it
// within its own time to live in the directory: a private message to one of them gets the answer a
// message to an offline user gets, long before the user's presence would lapse by itself.
TEST_F(ChatClusterTest, UsersOfANodeThatDiedAreOfflineWithinTheNodesTimeToLive) {
    Player ann("ann", *a);
    ASSERT_TRUE(ann.ConnectChat(*a, ann.rooms.ChatTicket()));
    ASSERT_TRUE(ann.Until([&] { return ann.chat.CanChat(); }));
    ASSERT_TRUE(ann.chat.SendPrivateMessage("nobody", "hello?"));
    ASSERT_TRUE(ann.Until([&] { return !ann.heard.errors.empty(); }));
    const std::string offline = ann.heard.errors.back();

    const struct {
        const char* name;
        int signal;
    } deaths[] = {{"killed", SIGKILL}, {"hung", SIGSTOP}};
    for (const auto& death : deaths) {
        const Node doomed(folder, std::string("node-") + death.name, redis.Port());
        ASSERT_GT(doomed.chat, 0) << doomed.Log();
        Player bob(std::string("bob-") + death.name, doomed);
        ASSERT_TRUE(bob.ConnectChat(doomed, bob.rooms.ChatTicket()));
        ASSERT_TRUE(bob.Until([&] { return bob.chat.CanChat(); })) << doomed.Log();
        ASSERT_TRUE(ann.chat.SendPrivateMessage(bob.id, "still there?"));
        ASSERT_TRUE(AllUntil({&ann, &bob}, [&] { return Contains(bob.heard.privates, "ann|still there?"); }))
            << death.name << "\n" << doomed.Log();

        ann.heard.errors.clear();
        ASSERT_EQ(::kill(doomed.process->Pid(), death.signal), 0);
        const auto diedAt = std::chrono::steady_clock::now();
        auto lastSent = diedAt - 1s;
        const bool told = ann.Until([&] {
            if (std::chrono::steady_clock::now() - lastSent > 200ms) {
                ann.chat.SendPrivateMessage(bob.id, "anyone?");
                lastSent = std::chrono::steady_clock::now();
            }
            return !ann.heard.errors.empty();
        }, 15s);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - diedAt);
        ASSERT_TRUE(told) << death.name;
        RecordProperty(std::string("offline_after_ms_") + death.name, std::to_string(took.count()));
        EXPECT_EQ(ann.heard.errors.back(), offline) << death.name;
        // The node's time to live (3 s), one renewal (1 s) and the test's own pace; a user's presence
        // alone would last 10 s.
        EXPECT_LE(took.count(), 3000 + 1000 + 1000) << death.name;
    }
}

TEST_F(ChatClusterTest, ATicketFromOneNodeAdmitsOnTheOtherAndNothingElseDoes) {
    Player ann("ann", *a);
    const std::string ticket = ann.rooms.ChatTicket();
    ASSERT_FALSE(ticket.empty());

    // Forged, absent, and another user's ticket: refused by node B.
    int tries = 0;
    for (const std::string& wrong : {std::string(ticket.size(), '0'), std::string{}, std::string("x")}) {
        Player eve("eve" + std::to_string(tries++), *b);
        ASSERT_TRUE(eve.ConnectChat(*b, wrong));
        ASSERT_TRUE(eve.Until([&] { return eve.chat.State() == ChatState::Disconnected; })) << wrong;
        EXPECT_FALSE(eve.chat.CanChat());
    }
    Recorder spoofHeard;
    ChatClient spoof(spoofHeard);
    ASSERT_TRUE(spoof.Connect(ChatAppSettings{"127.0.0.1", static_cast<std::uint16_t>(b->chat), "any", "1"},
                              AuthenticationValues{"mallory", "mallory", ticket}));
    ASSERT_TRUE(ann.Until([&] { spoof.Service(); return spoof.State() == ChatState::Disconnected; }));

    // Ann's own ticket from node A lets her into node B's chat.
    ASSERT_TRUE(ann.ConnectChat(*b, ticket));
    ASSERT_TRUE(ann.Until([&] { return ann.chat.CanChat(); })) << b->Log();

    // The ticket is never written to either node's log.
    EXPECT_EQ(a->Log().find(ticket), std::string::npos);
    EXPECT_EQ(b->Log().find(ticket), std::string::npos);

    // Her rooms connection ends: the ticket is withdrawn, and node B no longer takes it.
    ann.chat.Disconnect();
    ann.rooms.Disconnect();
    ASSERT_TRUE(ann.Until([&] { return ann.chat.State() == ChatState::Disconnected; }));
    bool refused = false;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!refused && std::chrono::steady_clock::now() < deadline) {
        Recorder heard;
        ChatClient again(heard);
        ASSERT_TRUE(again.Connect(ChatAppSettings{"127.0.0.1", static_cast<std::uint16_t>(b->chat), "any", "1"},
                                  AuthenticationValues{"ann", "ann", ticket}));
        ASSERT_TRUE(ann.Until([&] { again.Service(); return again.CanChat() || again.State() == ChatState::Disconnected; }));
        refused = !again.CanChat();
    }
    EXPECT_TRUE(refused);
}

TEST_F(ChatClusterTest, OneChatConnectionPerUserIdAcrossNodes) {
    Player ann("ann", *a);
    ASSERT_TRUE(ann.Join(*a, "room-4"));
    Recorder laterHeard;
    ChatClient later(laterHeard);
    ASSERT_TRUE(later.Connect(ChatAppSettings{"127.0.0.1", static_cast<std::uint16_t>(b->chat), "any", "1"},
                              AuthenticationValues{"ann", "ann", ann.rooms.ChatTicket()}));
    // The newer connection on node B wins; node A lets the older one go.
    ASSERT_TRUE(ann.Until([&] { later.Service(); return later.CanChat() && ann.chat.State() == ChatState::Disconnected; }))
        << a->Log() << b->Log();
    EXPECT_EQ(ann.chat.DisconnectedCause(), ChatDisconnectCause::DuplicateUserId);
}

TEST_F(ChatClusterTest, LocalChatGoesOnWithoutRedisAndCrossingResumesAfterARestart) {
    Player ann("ann", *a);
    Player bob("bob", *b);
    Player cat("cat", *a);
    ASSERT_TRUE(ann.Join(*a, "room-5"));
    ASSERT_TRUE(bob.Join(*b, "room-5"));
    ASSERT_TRUE(cat.Join(*a, "room-5"));
    const std::vector<Player*> all{&ann, &bob, &cat};

    redis.Stop();
    // Chat on node A goes on for the players there.
    ASSERT_TRUE(ann.chat.PublishMessage("room-5", "while away"));
    ASSERT_TRUE(AllUntil(all, [&] { return Contains(cat.heard.lines, "room-5|ann|while away"); })) << a->Log();
    ASSERT_TRUE(ann.chat.PublishMessage("room-5", "still here"));
    ASSERT_TRUE(AllUntil(all, [&] { return Contains(cat.heard.lines, "room-5|ann|still here"); }));

    ASSERT_TRUE(redis.Restart());
    // Once both nodes listen again a message crosses; keep saying something until one does.
    int said = 0;
    auto lastSaid = std::chrono::steady_clock::now() - 1s;
    const bool crossed = AllUntil(all, [&] {
        if (std::chrono::steady_clock::now() - lastSaid > 200ms) {
            ann.chat.PublishMessage("room-5", "back " + std::to_string(said++));
            lastSaid = std::chrono::steady_clock::now();
        }
        return std::any_of(bob.heard.lines.begin(), bob.heard.lines.end(),
                           [](const std::string& line) { return line.rfind("room-5|ann|back ", 0) == 0; });
    }, 20s);
    ASSERT_TRUE(crossed) << a->Log() << b->Log();
    // And the other way.
    ASSERT_TRUE(bob.chat.PublishMessage("room-5", "from b"));
    ASSERT_TRUE(AllUntil(all, [&] { return Contains(ann.heard.lines, "room-5|bob|from b"); })) << b->Log();

    // Node A said it lost Redis once, not once per message, and that it was back.
    const std::string log = a->Log();
    const std::string lost = "Redis unreachable";
    const auto first = log.find(lost);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(lost, first + 1), std::string::npos) << log;
    EXPECT_NE(log.find("Redis reachable again"), std::string::npos) << log;
}

// A node killed with users in a channel: the channel's members on every other node hear once that
// each of its users left, within the node's time to live in the directory, as they hear a user who
// disconnects; a user of that node who had left already is not told of a second time.
TEST_F(ChatClusterTest, ChannelMatesOnOtherNodesHearOnceThatAKilledNodesUsersLeft) {
    const Node c(folder, "node-c", redis.Port());
    ASSERT_GT(c.chat, 0) << c.Log();
    Player ann("ann", *a);
    Player cat("cat", c);
    Player bob("bob", *b);
    Player dan("dan", *b);
    const std::vector<Player*> all{&ann, &cat, &bob, &dan};
    const std::vector<std::pair<Player*, const Node*>> homes{{&ann, a.get()}, {&cat, &c}, {&bob, b.get()}, {&dan, b.get()}};
    for (const auto& [player, node] : homes) ASSERT_TRUE(player->Join(*node, "room-6")) << player->id;
    ASSERT_TRUE(AllUntil(all, [&] {
        return Contains(ann.heard.joined, "room-6|dan") && Contains(cat.heard.joined, "room-6|dan");
    })) << b->Log();

    dan.chat.Disconnect();
    ASSERT_TRUE(AllUntil(all, [&] { return Contains(ann.heard.left, "room-6|dan") && Contains(cat.heard.left, "room-6|dan"); }));

    ASSERT_EQ(::kill(b->process->Pid(), SIGKILL), 0);
    const auto diedAt = std::chrono::steady_clock::now();
    const std::vector<Player*> alive{&ann, &cat};
    ASSERT_TRUE(AllUntil(alive, [&] { return Contains(ann.heard.left, "room-6|bob") && Contains(cat.heard.left, "room-6|bob"); }, 15s))
        << a->Log() << c.Log();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - diedAt);
    RecordProperty("left_after_ms", std::to_string(took.count()));
    // The node's time to live (3 s), one look for dead nodes (1 s) and the test's own pace.
    EXPECT_LE(took.count(), 3000 + 1000 + 1000);

    // Every surviving node looks for dead nodes each second: give them a few looks to tell it again.
    AllUntil(alive, [] { return false; }, 2500ms);
    for (const Player* member : alive) {
        EXPECT_EQ(Count(member->heard.left, "room-6|bob"), 1u) << member->id;
        EXPECT_EQ(Count(member->heard.left, "room-6|dan"), 1u) << member->id;
        EXPECT_EQ(member->heard.left.size(), 2u) << member->id;
    }
    // The channel goes on between the nodes that stayed.
    ASSERT_TRUE(ann.chat.PublishMessage("room-6", "still here"));
    ASSERT_TRUE(AllUntil(alive, [&] { return Contains(cat.heard.lines, "room-6|ann|still here"); }));
}

// A Redis restart loses every membership; the nodes write theirs again once they are back in the
// directory, quietly (nobody hears a leave or a join), so a node that dies afterwards is still told of.
TEST_F(ChatClusterTest, MembershipsComeBackQuietlyAfterARedisRestart) {
    Player ann("ann", *a);
    Player bob("bob", *b);
    const std::vector<Player*> all{&ann, &bob};
    ASSERT_TRUE(ann.Join(*a, "room-7"));
    ASSERT_TRUE(bob.Join(*b, "room-7"));
    ASSERT_TRUE(AllUntil(all, [&] { return Contains(ann.heard.joined, "room-7|bob"); }));

    const std::size_t logBefore = b->Log().size();
    ASSERT_TRUE(redis.Restart());
    // Bob is reachable again once his node wrote his presence anew and is back in the directory.
    const auto restartedAt = std::chrono::steady_clock::now();
    auto lastSent = restartedAt - 1s;
    ASSERT_TRUE(AllUntil(all, [&] {
        if (std::chrono::steady_clock::now() - lastSent > 20ms) {
            ann.chat.SendPrivateMessage("bob", "there?");
            lastSent = std::chrono::steady_clock::now();
        }
        return Contains(bob.heard.privates, "ann|there?");
    }, 15s)) << b->Log();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - restartedAt);
    RecordProperty("online_again_after_ms", std::to_string(took.count()));
    ASSERT_TRUE(AllUntil(all, [&] {
        return b->Log().find("1 channel memberships of this node written again", logBefore) != std::string::npos;
    }, 15s)) << b->Log();

    ASSERT_EQ(::kill(b->process->Pid(), SIGKILL), 0);
    ASSERT_TRUE(ann.Until([&] { return Contains(ann.heard.left, "room-7|bob"); }, 15s)) << a->Log();
    EXPECT_EQ(ann.heard.left, (std::vector<std::string>{"room-7|bob"}));
    EXPECT_EQ(ann.heard.joined, (std::vector<std::string>{"room-7|bob"}));
}

// A node that hangs long enough to leave the directory is taken as gone: its users' channel mates
// elsewhere hear they left. Once it runs again and is back in the directory they hear them join, and
// its own users, who never went, hear neither.
TEST_F(ChatClusterTest, ANodeThatHungAndCameBackIsHeardLeavingThenJoining) {
    Player ann("ann", *a);
    Player bob("bob", *b);
    Player eve("eve", *b);
    const std::vector<Player*> all{&ann, &bob, &eve};
    ASSERT_TRUE(ann.Join(*a, "room-8"));
    ASSERT_TRUE(bob.Join(*b, "room-8"));
    ASSERT_TRUE(eve.Join(*b, "room-8"));
    ASSERT_TRUE(AllUntil(all, [&] { return Contains(ann.heard.joined, "room-8|eve") && Contains(bob.heard.joined, "room-8|eve"); }));

    ASSERT_EQ(::kill(b->process->Pid(), SIGSTOP), 0);
    const bool left = AllUntil(all, [&] { return Contains(ann.heard.left, "room-8|bob") && Contains(ann.heard.left, "room-8|eve"); }, 15s);
    ASSERT_EQ(::kill(b->process->Pid(), SIGCONT), 0);
    ASSERT_TRUE(left) << a->Log();
    ASSERT_TRUE(AllUntil(all, [&] { return Count(ann.heard.joined, "room-8|bob") == 2 && Count(ann.heard.joined, "room-8|eve") == 2; }, 15s))
        << b->Log();
    EXPECT_TRUE(bob.heard.left.empty()) << bob.heard.left.front();
    EXPECT_EQ(Count(bob.heard.joined, "room-8|eve"), 1u);
    // And the channel still crosses both ways.
    ASSERT_TRUE(bob.chat.PublishMessage("room-8", "back"));
    ASSERT_TRUE(AllUntil(all, [&] { return Contains(ann.heard.lines, "room-8|bob|back"); }));
}

// A node that stops cleanly leaves the directory first, then lets its chat users go: a user whose
// client answers the goodbye leaves as on a disconnect, one whose client does not is left behind
// and taken as gone by another node; either way the channel hears it once.
TEST_F(ChatClusterTest, ChannelMatesHearOnceThatTheUsersOfAStoppedNodeLeft) {
    const Node doomed(folder, "node-stopping", redis.Port());
    ASSERT_GT(doomed.chat, 0) << doomed.Log();
    Player ann("ann", *a);
    Player bob("bob", doomed);
    Player dan("dan", doomed);
    ASSERT_TRUE(ann.Join(*a, "room-9"));
    ASSERT_TRUE(bob.Join(doomed, "room-9"));
    ASSERT_TRUE(dan.Join(doomed, "room-9"));
    ASSERT_TRUE(AllUntil({&ann, &bob, &dan}, [&] { return Contains(ann.heard.joined, "room-9|dan"); }));

    ASSERT_EQ(::kill(doomed.process->Pid(), SIGTERM), 0);
    const std::vector<Player*> answering{&ann, &bob};  // dan's client is not serviced: it never says goodbye
    ASSERT_TRUE(AllUntil(answering, [&] { return Contains(ann.heard.left, "room-9|bob") && Contains(ann.heard.left, "room-9|dan"); }, 15s))
        << doomed.Log();
    AllUntil(answering, [] { return false; }, 2500ms);  // a few more looks for dead nodes
    EXPECT_EQ(Count(ann.heard.left, "room-9|bob"), 1u);
    EXPECT_EQ(Count(ann.heard.left, "room-9|dan"), 1u);
    EXPECT_EQ(ann.heard.left.size(), 2u);
}

}  // namespace
}  // namespace sa
