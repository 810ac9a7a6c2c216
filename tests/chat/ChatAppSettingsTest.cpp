// Chat settings derived from the rooms service's, with the deployment's overrides.
#include <gtest/gtest.h>

#include "core/DeploymentSettings.h"
#include "platform/chat.h"

namespace sa {
namespace {

// Table-driven check of DeriveChatAppSettings: a row gives a rooms address and optional TOML, and
// the single test body compares the resulting host, port and app id with it. The version goes in
// as 2.0 for every row and must come out unchanged.
struct DeriveCase {
    const char* name;
    const char* roomsAddress;
    const char* toml;  // nullptr: no deployment settings
    const char* host;
    std::uint16_t port;
    const char* appId;
};

class DeriveChatAppSettingsTest : public ::testing::TestWithParam<DeriveCase> {};

TEST_P(DeriveChatAppSettingsTest, Derives) {
    const DeriveCase& c = GetParam();
    // Parsing an empty string only gives the variable a value when toml is null; the call below
    // then passes a null pointer instead.
    const DeploymentSettings deployment = DeploymentSettings::Parse(c.toml != nullptr ? c.toml : "");
    const ChatAppSettings chat =
        DeriveChatAppSettings(c.roomsAddress, "rooms-app", "2.0", c.toml != nullptr ? &deployment : nullptr);
    EXPECT_EQ(chat.host, c.host);
    EXPECT_EQ(chat.port, c.port);
    EXPECT_EQ(chat.appIdChat, c.appId);
    EXPECT_EQ(chat.appVersion, "2.0");
}

// The rooms port is not carried over: 5055 and 1 both become 5056 unless the TOML names a usable
// port. 70000 does not fit 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeriveChatAppSettingsTest,
    ::testing::Values(
        DeriveCase{"HostOfTheRoomsServer", "play.example.org:5055", nullptr, "play.example.org", 5056, "rooms-app"},
        DeriveCase{"BareHost", "10.0.0.7", nullptr, "10.0.0.7", 5056, "rooms-app"},
        DeriveCase{"NoAddress", "", nullptr, "127.0.0.1", 5056, "rooms-app"},
        DeriveCase{"DeploymentOverrides", "a:1", "[chat]\nhost = \"chat.example.org\"\nport = 6000\napp_id = \"chat-app\"\n",
                   "chat.example.org", 6000, "chat-app"},
        DeriveCase{"PortOutOfRangeIgnored", "a:1", "[chat]\nport = 70000\n", "a", 5056, "rooms-app"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace sa
