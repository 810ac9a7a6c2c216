// The match chat on a real chat server on 127.0.0.1: this game client's chat manager and panel, and
// other players as plain chat clients in the same room's channel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "chat/ChatPanelLayout.h"
#include "chat/ChatUI.h"
#include "chat/VantorChatManager.h"
#include "core/Log.h"
#include "platform/chat.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "services/chat/ChatServer.h"
#include "../support/SilentChatListener.h"

namespace sa {
namespace {

using ::testing::ElementsAre;

// Drives the game's chat manager and panel against a chat server held by the fixture, and checks
// what a player would see: entry texts and colours, the chat button and the window. SetUp starts
// the server, passes its port to the manager and builds the panel; a test then enters the room
// through the manager's handler, while Join adds further players. Replies arrive over the network,
// so tests wait in PumpUntil, which runs game frames and services the clients in `others` until a
// condition holds or this limit passes. Entries() then copies the panel's contents for comparison.
constexpr auto kPatience = std::chrono::seconds(5);

// Another player: a chat client that keeps what it hears.
struct Other final : test::SilentChatListener {
    explicit Other(std::string n) : name(std::move(n)) {}
    std::string name;
    std::vector<std::string> heard;
    ChatClient client{*this};
    // The two lists run in parallel, so index i pairs a sender with a text: "bob" and "ping" are
    // kept as "bob: ping". The channel name is dropped, so `heard` can't tell channels apart.
    void OnGetMessages(const std::string&, const std::vector<std::string>& senders, const std::vector<std::string>& texts) override {
        for (std::size_t i = 0; i < senders.size(); ++i) heard.push_back(senders[i] + ": " + texts[i]);
    }
};

class ChatPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        chat::ChatServerOptions options;
        options.bindAddress = "127.0.0.1";
        // Port 0 lets the system pick a free port, so runs side by side don't collide. The real
        // one is known once Start has succeeded, which is why the settings below come after it.
        options.port = 0;
        options.service.appId = "test-app";
        ASSERT_TRUE(server.Start(options));
        VantorChatManager::UseAppSettings(ChatAppSettings{"127.0.0.1", server.Port(), "test-app", "1.0"});
        Engine::Reset();
        // Game time moves by a fixed step per frame, however long the frame really took; the limit
        // in PumpUntil is on the real clock instead.
        Time::UseFixedStep(0.02);
        GameObject& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<RectTransform>().sizeDelta = {1280, 720};
        canvas.AddComponent<Canvas>().referenceResolution = {1280, 720};
        parts = ChatPanelLayout::Build(canvas.transform());
        FrameLoop::RunFrames(1);
    }
    // The clients go first, while the server they talk to still runs, then the game objects, then
    // the server. A test may have stopped the server already, so Stop has to bear a second call.
    void TearDown() override {
        others.clear();
        Engine::Reset();
        server.Stop();
    }

    // Returns once the subscription is confirmed, so what is published afterwards finds this
    // player listening. `name` is the user id and `shownName` the name sent beside it. Checks are
    // EXPECT because a function that returns a value can't use ASSERT; on a timeout the player is
    // still returned.
    Other& Join(const std::string& name, const std::string& channel = "room-1", const std::string& shownName = "") {
        others.push_back(std::make_unique<Other>(name));
        Other& o = *others.back();
        EXPECT_TRUE(o.client.Connect(ChatAppSettings{"127.0.0.1", server.Port(), "test-app", "1.0"},
                                     AuthenticationValues{name, shownName}));
        EXPECT_TRUE(PumpUntil([&] { return o.client.CanChat(); }));
        EXPECT_TRUE(o.client.Subscribe({channel}));
        EXPECT_TRUE(PumpUntil([&] { return o.client.IsSubscribed(channel); }));
        return o;
    }

    // Runs game frames (and services the other players) until the condition holds.
    bool PumpUntil(const std::function<bool()>& done) {
        // The condition is tested after a frame and a round of servicing, so even one that already
        // holds costs a frame. Conditions are called many times and should only look, not act.
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            FrameLoop::RunFrame();
            for (const auto& o : others) o->client.Service();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The shown, usable button whose label reads `text`, pressed as a player would; false when none.
    static bool Click(const std::string& text) {
        // Any text but "CHAT" searches the send buttons, and the label must still match, so
        // Click("SAVE") would return false. A button found but not shown is passed over.
        for (GameObject* go : UiQuery::FindByPath("**/" + std::string(text == "CHAT" ? "LiveChatButton" : "SendButton"), true)) {
            auto* button = go->GetComponent<Button>();
            const Text* label = UiQuery::LabelOf(*go, true);
            if (button && label && label->text() == text && UiQuery::IsShown(*button)) return button->Press();
        }
        return false;
    }

    struct Shown {
        std::string user, message;
        Rgba userColor, messageColor;
        bool plain;
    };
    // Reads the user from child 0 and the message from child 1 of an entry, so a change to the
    // entry's layout must be followed here. The result is a copy: fetch it again after more
    // messages arrive.
    std::vector<Shown> Entries() const {
        std::vector<Shown> out;
        for (GameObject* entry : parts.panel->Entries()) {
            const Text* user = entry->transform().GetChild(0)->gameObject().GetComponent<Text>();
            const Text* message = entry->transform().GetChild(1)->gameObject().GetComponent<Text>();
            out.push_back({user->VisibleText(), message->VisibleText(), user->color, message->color,
                           user->IsPlain() && message->IsPlain()});
        }
        return out;
    }
    bool LiveChatUsable() const { return parts.panel->liveChatButton->IsUsable(); }
    bool WindowShown() const { return parts.panel->chatContainerGObj->activeInHierarchy(); }

    chat::ChatServer server;
    ChatPanelParts parts;
    // Held by pointer so that references returned by Join stay valid when a later Join makes the
    // vector grow.
    std::vector<std::unique_ptr<Other>> others;
};

TEST_F(ChatPanelTest, TwoPlayersChatInTheirRoomsChannel) {
    Other& bob = Join("bob");
    {  // an earlier visit of this player left a message in the channel's history
        Other& earlier = Join("ann");
        ASSERT_TRUE(earlier.client.PublishMessage("room-1", "earlier me"));
        ASSERT_TRUE(PumpUntil([&] { return earlier.heard.size() == 1 && bob.heard.size() == 1; }));
        earlier.client.Disconnect();
        // The wait has to come before pop_back, since PumpUntil services just the clients in
        // `others`. The pop removes this one because it joined last, and ends the life of
        // `earlier`.
        ASSERT_TRUE(PumpUntil([&] { return earlier.client.State() == ChatState::Disconnected; }));
        others.pop_back();
    }
    ASSERT_TRUE(bob.client.PublishMessage("room-1", "hi ann"));
    ASSERT_TRUE(PumpUntil([&] { return bob.heard.size() == 2; }));

    EXPECT_FALSE(LiveChatUsable());
    EXPECT_FALSE(Click("CHAT"));
    parts.manager->OnJoinedRoomHandler("ann", "ann", "room-1");

    // Before the subscription is confirmed a send is refused by the chat client and nothing goes out.
    parts.panel->messageIField->SetText("too early");
    // The handler is called directly because the chat window is still closed. No frame runs
    // between the room join and this call, so the manager has had no chance to handle a
    // confirmation.
    parts.panel->OnSendButtonClickedHandler();
    EXPECT_EQ(log::Recent(1)[0], "[error] !!! SendMessage ERROR !!! Trying to send a message to a channel that the user is not subscribed!");

    // The two entries are the messages published before the game client joined, "earlier me" and
    // "hi ann", so they can only come from the channel's history.
    ASSERT_TRUE(PumpUntil([&] { return LiveChatUsable() && Entries().size() == 2; })) << Entries().size();
    EXPECT_EQ(parts.manager->CurrentChannelName(), "room-1");
    EXPECT_EQ(parts.manager->CurrentUserId(), "ann");
    const ChatUI& panel = *parts.panel;
    auto entries = Entries();
    EXPECT_EQ(entries[0].user, "ann");
    EXPECT_EQ(entries[0].message, "earlier me");
    EXPECT_EQ(entries[0].messageColor, panel.myMessagesColor);  // own colour, also from the history
    EXPECT_EQ(entries[1].user, "bob");
    EXPECT_EQ(entries[1].message, "hi ann");
    EXPECT_EQ(entries[1].userColor, panel.othersMessagesColor);
    EXPECT_NEAR(parts.panel->messagesContainerSRect->verticalNormalizedPosition(), 0.0f, 1e-4f) << "the newest end is in view";

    EXPECT_FALSE(WindowShown());
    ASSERT_TRUE(Click("CHAT"));
    EXPECT_TRUE(WindowShown());

    // Mixes closed tags, an entity and an unclosed tag, so that interpreting any of them would
    // change the visible text.
    const std::string markup = "<b>bold</b> <color=#ff0000>red</color> <size=99>&lt;</size> <i>";
    ASSERT_TRUE(parts.panel->messageIField->Type(markup));
    ASSERT_TRUE(Click("SEND"));
    EXPECT_EQ(parts.panel->messageIField->text(), "");
    // Bob's three are "earlier me", "hi ann" and this one; the refused "too early" would have made
    // a fourth.
    ASSERT_TRUE(PumpUntil([&] { return Entries().size() == 3 && bob.heard.size() == 3; }));
    entries = Entries();
    EXPECT_EQ(entries[2].user, "ann");
    EXPECT_EQ(entries[2].message, markup);  // every character shown as typed
    EXPECT_TRUE(entries[2].plain);
    EXPECT_EQ(entries[2].messageColor, panel.myMessagesColor);
    EXPECT_EQ(bob.heard.back(), "ann: " + markup);
    EXPECT_THAT(bob.heard, ::testing::Not(::testing::Contains("ann: too early")));

    ASSERT_TRUE(bob.client.SendPrivateMessage("ann", "psst <b>only you</b>"));
    // This player's name is itself markup, to check that the name column is as literal as the
    // message. Joining also runs frames, which gives bob's private message time to land as entry 3
    // ahead of the "hello".
    Other& eve = Join("<color=red>eve</color>");
    ASSERT_TRUE(eve.client.PublishMessage("room-1", "hello"));
    ASSERT_TRUE(PumpUntil([&] { return Entries().size() == 5; }));
    entries = Entries();
    EXPECT_EQ(entries[3].user, "bob");
    EXPECT_EQ(entries[3].message, "psst <b>only you</b>");
    EXPECT_EQ(entries[3].messageColor, panel.privateMessageColor);
    EXPECT_EQ(entries[4].user, "<color=red>eve</color>");
    EXPECT_EQ(entries[4].userColor, panel.othersMessagesColor);
    for (const Shown& e : entries) EXPECT_TRUE(e.plain) << e.message;

    ASSERT_TRUE(Click("CHAT"));
    EXPECT_FALSE(WindowShown());

    parts.manager->OnRoomsDisconnectedHandler();
    EXPECT_FALSE(parts.panel->gameObject().activeSelf());  // the panel goes with the chat
}

TEST_F(ChatPanelTest, EntriesShowTheSendersNameAndGoByTheirUserId) {
    Other& twin = Join("u2-0002", "room-1", "Guest-000");
    // The arguments are the user id, the shown name and the room. Both players share the shown
    // name and differ in id, so colouring by name would paint the twin's message as the player's
    // own.
    parts.manager->OnJoinedRoomHandler("u1-0001", "Guest-000", "room-1");
    ASSERT_TRUE(PumpUntil([&] { return LiveChatUsable(); }));
    ASSERT_TRUE(twin.client.PublishMessage("room-1", "from my twin"));
    ASSERT_TRUE(PumpUntil([&] { return Entries().size() == 1; }));
    ASSERT_TRUE(Click("CHAT"));
    ASSERT_TRUE(parts.panel->messageIField->Type("from me"));
    ASSERT_TRUE(Click("SEND"));
    ASSERT_TRUE(twin.client.SendPrivateMessage("u1-0001", "just us"));
    ASSERT_TRUE(PumpUntil([&] { return Entries().size() == 3; }));
    const ChatUI& panel = *parts.panel;
    // Keyed by message text because "from me" and "just us" travel on separate connections and may
    // arrive in either order.
    std::map<std::string, Rgba> colourOf;
    for (const Shown& e : Entries()) {
        EXPECT_EQ(e.user, "Guest-000") << e.message;
        colourOf[e.message] = e.messageColor;
    }
    EXPECT_EQ(colourOf["from my twin"], panel.othersMessagesColor) << "the same name is not the same player";
    EXPECT_EQ(colourOf["from me"], panel.myMessagesColor);
    EXPECT_EQ(colourOf["just us"], panel.privateMessageColor);
    EXPECT_EQ(parts.manager->CurrentUserId(), "u1-0001");
}

TEST_F(ChatPanelTest, ChannelGuardsAndUnsubscribing) {
    parts.manager->OnJoinedRoomHandler("ann", "ann", "room-1");
    ASSERT_TRUE(PumpUntil([&] { return LiveChatUsable(); }));
    ASSERT_TRUE(Click("CHAT"));

    parts.manager->SubscribeToChannel("room-1");
    EXPECT_EQ(log::Recent(1)[0], "[error] !!! SendMessage ERROR !!! Trying to subscribe to a channel that the user is already subscribed!");
    parts.manager->UnsubscribeFromChannel("elsewhere");
    EXPECT_EQ(log::Recent(1)[0], "[error] !!! SendMessage ERROR !!! Trying to unsubscribe from a channel that the user is not subscribed!");

    // The unknown channel comes first on purpose: it is reported, and "room-1" after it must still
    // be unsubscribed.
    parts.manager->UnsubscribeFromChannels({"elsewhere", "room-1"});
    EXPECT_EQ(log::Recent(1)[0], "[error] !!! SendMessage ERROR !!! Trying to unsubscribe from channel (\"elsewhere\") but the user is not subscribed to it!");
    ASSERT_TRUE(PumpUntil([&] { return !LiveChatUsable(); }));
    EXPECT_FALSE(WindowShown());
    EXPECT_FALSE(parts.manager->Client()->IsSubscribed("room-1"));
}

TEST_F(ChatPanelTest, AnEmptyFieldSendsNothingAndASecondManagerRemovesItself) {
    parts.manager->OnJoinedRoomHandler("ann", "ann", "room-1");
    ASSERT_TRUE(PumpUntil([&] { return LiveChatUsable(); }));
    Other& bob = Join("bob");
    ASSERT_TRUE(Click("CHAT"));
    // The press itself succeeds, so Click returns true though the field is empty. The "ping" that
    // follows is the proof: had an empty message gone out, bob's list would hold more than the one
    // element checked below.
    ASSERT_TRUE(Click("SEND"));  // empty: nothing
    ASSERT_TRUE(bob.client.PublishMessage("room-1", "ping"));
    // Both ends hear the message, each in its own time.
    ASSERT_TRUE(PumpUntil([&] { return Entries().size() == 1 && !bob.heard.empty(); }));
    EXPECT_THAT(bob.heard, ElementsAre("bob: ping"));

    GameObject& second = GameObject::Create("AnotherChat");
    second.AddComponent<VantorChatManager>();
    // A Ref turns false once its object is destroyed, so it can be tested after the frame in which
    // the second manager removes itself; the plain reference `second` must not be used by then.
    const Ref<GameObject> extra = &second;
    FrameLoop::RunFrames(1);
    EXPECT_FALSE(extra);
    EXPECT_EQ(VantorChatManager::Instance(), parts.manager);
}

TEST_F(ChatPanelTest, ALostChatConnectionDisablesTheButtonAndClosesTheWindow) {
    parts.manager->OnJoinedRoomHandler("ann", "ann", "room-1");
    ASSERT_TRUE(PumpUntil([&] { return LiveChatUsable(); }));
    // The window is opened first, so that finding it hidden after the loss shows that it was
    // closed.
    ASSERT_TRUE(Click("CHAT"));
    server.Stop();
    ASSERT_TRUE(PumpUntil([&] { return !LiveChatUsable(); }));
    EXPECT_FALSE(WindowShown());
}

}  // namespace
}  // namespace sa
