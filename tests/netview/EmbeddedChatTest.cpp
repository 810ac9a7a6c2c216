// Embedded mode runs the chat service beside the rooms one, and the address it reports is one a chat
// client gets into under the same app id.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/DeploymentSettings.h"
#include "net/view/Network.h"
#include "platform/chat.h"
#include "platform/engine.h"

namespace sa {
namespace {

struct ConnectProbe : IChatClientListener {
    bool connected = false;
    void DebugReturn(DebugLevel, const std::string&) override {}
    void OnDisconnected() override {}
    void OnConnected() override { connected = true; }
    void OnChatStateChange(ChatState) override {}
    void OnGetMessages(const std::string&, const std::vector<std::string>&, const std::vector<std::string>&) override {}
    void OnPrivateMessage(const std::string&, const std::string&, const std::string&) override {}
    void OnSubscribed(const std::vector<std::string>&, const std::vector<bool>&) override {}
    void OnUnsubscribed(const std::vector<std::string>&) override {}
    void OnStatusUpdate(const std::string&, int, bool, const std::string&) override {}
    void OnUserSubscribed(const std::string&, const std::string&) override {}
    void OnUserUnsubscribed(const std::string&, const std::string&) override {}
};

class EmbeddedChatTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Time::UseFixedStep(1.0 / 60.0);
    }
    void TearDown() override {
        Network::Shutdown();
        Engine::Reset();
    }
};

TEST_F(EmbeddedChatTest, TheChatServiceStartsWithTheRoomsOneAndAdmitsItsAppId) {
    Network::Configure(DeploymentSettings::Parse(""));
    Network::SetGameVersion("1.2");
    EXPECT_FALSE(Network::EmbeddedChat()) << "nothing runs before connecting";
    ASSERT_TRUE(Network::ConnectUsingSettings());
    const auto chat = Network::EmbeddedChat();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->host, "127.0.0.1");
    EXPECT_NE(chat->port, 0);
    EXPECT_NE(Network::ServerAddress(), "127.0.0.1:" + std::to_string(chat->port)) << "its own port";
    EXPECT_FALSE(chat->appId.empty());

    ConnectProbe probe;
    ChatClient client(probe);
    ChatAppSettings settings;
    settings.host = chat->host;
    settings.port = chat->port;
    settings.appIdChat = chat->appId;
    ASSERT_TRUE(client.Connect(settings, AuthenticationValues{"Tester"}));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!probe.connected && std::chrono::steady_clock::now() < end) {
        client.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(probe.connected);

    Network::Shutdown();
    EXPECT_FALSE(Network::EmbeddedChat()) << "stopped with the rooms service";
}

}  // namespace
}  // namespace sa
