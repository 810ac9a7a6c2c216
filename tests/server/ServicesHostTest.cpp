// The services host: both servers together, embedded on loopback, and read from deployment settings.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "core/DeploymentSettings.h"
#include "services/host/ServicesHost.h"

namespace sa {
namespace {

// The whole life of an embedded host in one pass: start with just an app id, check that both
// servers have real and different ports, refuse a second start, stop. Both ports must be non-zero
// because clients need the numbers actually given, not the zero that asks for one.
TEST(ServicesHostTest, EmbeddedRunsBothOnEphemeralLoopbackPortsAndStops) {
    ServicesHost host;
    ASSERT_TRUE(host.StartEmbedded("embedded-app"));
    EXPECT_TRUE(host.Running());
    EXPECT_NE(host.RoomsPort(), 0);
    EXPECT_NE(host.ChatPort(), 0);
    EXPECT_NE(host.RoomsPort(), host.ChatPort());
    EXPECT_FALSE(host.StartEmbedded("again"));  // one start at a time
    host.Stop();
    EXPECT_FALSE(host.Running());
    // A stopped host reports port 0 again, so a stale number cannot be mistaken for a running
    // server.
    EXPECT_EQ(host.ChatPort(), 0);
}

TEST(ServicesHostTest, StartsNeitherWhenOneCannotBind) {
    ServicesHost first;
    ASSERT_TRUE(first.StartEmbedded("app"));
    ServicesHostOptions options;
    options.rooms.bindAddress = options.chat.bindAddress = "127.0.0.1";
    // Port 0 lets the system pick a free one, so rooms can bind and the chat port alone makes this
    // start fail.
    options.rooms.port = 0;
    options.chat.port = first.ChatPort();  // taken
    ServicesHost second;
    EXPECT_FALSE(second.Start(options));
    // Rooms had nothing in its way, so this shows that the start is all or nothing.
    EXPECT_FALSE(second.Running());
}

TEST(ServicesHostTest, OptionsComeFromTheSettingsFile) {
    const DeploymentSettings settings = DeploymentSettings::Parse(R"(
[server]
bind_address = "127.0.0.1"
[rooms]
app_id = "rooms-app"
accepted_versions = ["1.0", "1.1"]
[chat]
history_per_channel = 7
operations_per_second = 3
)");
    const ServicesHostOptions options = ServicesHostOptionsFrom(settings);
    EXPECT_EQ(options.rooms.bindAddress, "127.0.0.1");
    EXPECT_EQ(options.chat.bindAddress, "127.0.0.1");
    // The text sets no ports, so 5055 and 5056 are the defaults.
    EXPECT_EQ(options.rooms.port, 5055);
    EXPECT_EQ(options.chat.port, 5056);
    EXPECT_EQ(options.rooms.appId, "rooms-app");
    EXPECT_EQ(options.chat.service.appId, "rooms-app");  // the chat app id follows the rooms one
    EXPECT_EQ(options.rooms.acceptedVersions, (std::vector<std::string>{"1.0", "1.1"}));
    EXPECT_EQ(options.chat.service.limits.historyPerChannel, 7u);
    EXPECT_DOUBLE_EQ(options.chat.service.limits.operationsPerSecond, 3.0);
}

TEST(ServicesHostTest, PrometheusTextHasEveryMetricOnce) {
    ServicesMetrics metrics;
    metrics.chat.published = 42;
    metrics.rooms.rooms = 3;
    const std::string text = PrometheusText(metrics);
    // The newlines on both sides pin the whole line: 420 would not match.
    EXPECT_NE(text.find("\nsnake_arena_chat_published_total 42\n"), std::string::npos);
    EXPECT_NE(text.find("\nsnake_arena_rooms_rooms 3\n"), std::string::npos);
    // Every sample line has its TYPE line, and no name repeats.
    std::set<std::string> names;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The prefix is 7 characters long, so in "# TYPE a_total counter" the space is found at 14
        // and the name is the 7 characters from 7 on. The insert reports false for a repeated
        // name.
        if (line.rfind("# TYPE ", 0) == 0) {
            EXPECT_TRUE(names.insert(line.substr(7, line.find(' ', 7) - 7)).second) << line;
        } else if (!line.empty() && line[0] != '#') {
            // The set fills as the lines are read, so a TYPE line has to come before its sample.
            EXPECT_TRUE(names.contains(line.substr(0, line.find(' ')))) << line;
        }
    }
}

}  // namespace
}  // namespace sa
