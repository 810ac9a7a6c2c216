/*
 * Checks settings parsed from TOML text and read by dotted path, table name first, as in
 * `rooms.tick_hz`. A read does not fail: a missing key or a value of the wrong type gives the
 * caller's fallback. Text that cannot be parsed and a file that does not exist both give settings
 * without the key, and setters can fill settings that started empty.
 */
#include "core/DeploymentSettings.h"

#include <gtest/gtest.h>

namespace sa {
namespace {

TEST(DeploymentSettings, ReadsNestedKeysWithFallbacks) {
    const auto settings = DeploymentSettings::Parse(R"(
[rooms]
address = "10.1.2.3:5055"
tick_hz = 30
[ads]
test_mode = true
fill = 0.5
)");
    EXPECT_EQ(settings.GetString("rooms.address"), "10.1.2.3:5055");
    EXPECT_EQ(settings.GetInt("rooms.tick_hz", 20), 30);
    EXPECT_TRUE(settings.GetBool("ads.test_mode"));
    EXPECT_DOUBLE_EQ(settings.GetReal("ads.fill"), 0.5);
    EXPECT_EQ(settings.GetString("rooms.app_id", "none"), "none");
    EXPECT_EQ(settings.GetInt("rooms.address", 7), 7);  // wrong type: fallback, no throw
    EXPECT_FALSE(settings.Has("chat.address"));
}

TEST(DeploymentSettings, MalformedTextGivesEmptySettings) {
    // The table header is never closed, so the parse fails as a whole and no key is kept.
    const auto settings = DeploymentSettings::Parse("[rooms\naddress = ");
    EXPECT_FALSE(settings.Has("rooms.address"));
    EXPECT_EQ(settings.GetString("rooms.address", "x"), "x");
}

TEST(DeploymentSettings, OverridesCreateTables) {
    auto settings = DeploymentSettings::Parse("");
    settings.SetString("rooms.address", "127.0.0.1:6000");
    settings.SetInt("rooms.tick_hz", 10);
    EXPECT_EQ(settings.GetString("rooms.address"), "127.0.0.1:6000");
    EXPECT_EQ(settings.GetInt("rooms.tick_hz"), 10);
}

TEST(DeploymentSettings, MissingFileIsNoError) {
    const auto settings = DeploymentSettings::Load("/nonexistent/snake-arena.toml");
    EXPECT_FALSE(settings.LoadedFromFile());
}

}  // namespace
}  // namespace sa

namespace sa {
namespace {

// Integers read from reals: whole ones in range count, every other real gives the default.
TEST(DeploymentSettings, IntegerReadOfARealIsWholeAndInRangeOrTheDefault) {
    // The fallback is -1, so an expected -1 means the value was refused. A signed 64-bit integer
    // ends near 9.223e18: 9.2e18 fits and is exact as a double, while 9.3e18 does not fit. 2.5 is
    // refused, not rounded, and a quoted 7 is not converted.
    const struct {
        const char* value;
        std::int64_t expected;
    } cases[] = {{"42", 42},          {"3.0", 3},           {"-2.0", -2},     {"2.5", -1},
                 {"1e300", -1},        {"-9.3e18", -1},      {"9.3e18", -1},   {"9.2e18", 9200000000000000000},
                 {"nan", -1},          {"inf", -1},          {"\"7\"", -1}};
    for (const auto& c : cases) {
        const auto settings = DeploymentSettings::Parse(std::string("[a]\nn = ") + c.value + "\n");
        EXPECT_EQ(settings.GetInt("a.n", -1), c.expected) << c.value;
    }
}

}  // namespace
}  // namespace sa
