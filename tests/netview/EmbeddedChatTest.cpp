// The program's local services run the chat service beside the rooms one, and the address Network
// reports for it is one a chat client gets into under the same app id.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/DeploymentSettings.h"
#include "net/view/Network.h"
#include "platform/chat.h"
#include "platform/engine.h"
#include "services/host/LocalServices.h"
#include "../support/SilentChatListener.h"

namespace sa {
namespace {

// Starts the rooms and chat services in this process, connects the rooms client, runs frames until
// a chat ticket arrives, then tries three chat logins under one user id: with no ticket, with a
// made-up one and with the real one. Each login has its own probe, whose flag turns true in
// OnConnected while the test keeps calling Service on the client. The order matters: the chat
// address is reported only once the rooms connection has been asked for, and is gone again after
// the services stop.
struct ConnectProbe final : test::SilentChatListener {
    bool connected = false;
    void OnConnected() override { connected = true; }
};

class EmbeddedChatTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Time::UseFixedStep(1.0 / 60.0);
    }
    void TearDown() override {
        // The test body stops the services itself, but a failed ASSERT leaves the body early, so
        // they are stopped here too, before the network layer and the engine go down.
        local.Stop();
        Network::Shutdown();
        Engine::Reset();
    }
    LocalServices local;
};

TEST_F(EmbeddedChatTest, TheChatServiceStartsWithTheRoomsOneAndAdmitsItsAppId) {
    Network::Configure(DeploymentSettings::Parse(""));
    Network::SetGameVersion("1.2");
    ASSERT_TRUE(local.Start(1));
    EXPECT_FALSE(Network::EmbeddedChat()) << "not told before connecting";
    ASSERT_TRUE(Network::ConnectUsingSettings());
    const auto chat = Network::EmbeddedChat();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->host, "127.0.0.1");
    EXPECT_NE(chat->port, 0);
    EXPECT_EQ(chat->port, local.ChatPort());
    EXPECT_EQ(Network::ServerAddress(), "in-process") << "the rooms service needs no socket";
    EXPECT_EQ(chat->appId, local.AppId());

    // The chat identity is the rooms user id, proven by the ticket the rooms welcome brought.
    const auto welcomed = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Frames keep running during the wait, and the deadline turns a ticket that never comes into
    // the failed assert below instead of a hang.
    while (Network::ChatTicket().empty() && std::chrono::steady_clock::now() < welcomed) {
        FrameLoop::RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string ticket = Network::ChatTicket();
    const std::string userId = Network::LocalPlayer().userId;
    ASSERT_FALSE(ticket.empty());
    ASSERT_FALSE(userId.empty());

    ChatAppSettings settings;
    settings.host = chat->host;
    settings.port = chat->port;
    settings.appIdChat = chat->appId;
    struct Attempt {
        std::string ticket;
        bool admitted;
    };
    // Only the ticket changes between attempts, so a different outcome can only be due to it.
    for (const Attempt& a : {Attempt{"", false}, Attempt{"0123456789abcdef0123456789abcdef", false}, Attempt{ticket, true}}) {
        // Declared before the client that is given it, so it is destroyed after that client; a
        // fresh one each time keeps an earlier result out of the flag.
        ConnectProbe probe;
        ChatClient client(probe);
        ASSERT_TRUE(client.Connect(settings, AuthenticationValues{userId, "Tester", a.ticket}));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!probe.connected && client.State() != ChatState::Disconnected && std::chrono::steady_clock::now() < end) {
            client.Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(probe.connected, a.admitted) << "ticket '" << a.ticket << "'";
        if (!a.admitted) {
            // A login that merely ran out of time would leave the flag false too; the cause shows
            // that the service really refused it.
            EXPECT_EQ(client.DisconnectedCause(), ChatDisconnectCause::InvalidAuthentication);
        }
    }

    local.Stop();
    EXPECT_FALSE(Network::EmbeddedChat()) << "stopped with the rooms service";
}

}  // namespace
}  // namespace sa
