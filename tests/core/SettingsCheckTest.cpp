// Settings files checked against the schema: what each program refuses, what it only warns about, and
// that the message names the file, the line and the key but never the value.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "core/DeploymentSettings.h"

namespace sa {
namespace {

using R = SettingsReader;

// One faulty settings text and what its refusal must say. The name also becomes part of the test's
// name.
struct BadFile {
    const char* name;
    R readers;        // the programs that must refuse it (those that read the key)
    const char* text;
    const char* key;  // the key the message must name
    int line;
};

const BadFile kBadFiles[] = {
    {"unparsable", R::Both, "[server]\nbind_address = \"127.0.0.1\",\n", "bind_address", 2},
    {"unparsable table", R::Both, "\n[rooms\napp_id = \"x\"\n", "rooms", 2},
    {"integer app id", R::Both, "\n\nrooms.app_id = 1234\n", "rooms.app_id", 3},
    {"value where a table goes", R::Both, "sandbox = 3\n", "sandbox", 1},
    {"game string as integer", R::Game, "[rooms]\nsend_rate = \"20\"\n", "rooms.send_rate", 2},
    {"game float as integer", R::Game, "[rooms]\nsend_rate = 20.5\n", "rooms.send_rate", 2},
    {"game integer as string", R::Game, "[ads.orvane]\ngame_id = 1234567\n", "ads.orvane.game_id", 2},
    {"game string as boolean", R::Game, "[sandbox.apple]\nsupported = \"true\"\n", "sandbox.apple.supported", 2},
    {"game out of range", R::Game, "[chat]\nport = 70000\n", "chat.port", 2},
    {"game below range", R::Game, "[sandbox.quillmark]\nreward = -1\n", "sandbox.quillmark.reward", 2},
    {"game list given as string", R::Game, "[sandbox.facebook]\nfriends = \"Sam, Robin\"\n", "sandbox.facebook.friends", 2},
    {"game word not allowed", R::Game, "[sandbox.facebook]\nlogin = \"maybe\"\n", "sandbox.facebook.login", 2},
    {"game delay neither seconds nor never", R::Game, "[sandbox.orvane]\nbanner_delay_s = \"soon\"\n", "sandbox.orvane.banner_delay_s", 2},
    {"server string as integer", R::Server, "[chat]\nmax_users = \"10\"\n", "chat.max_users", 2},
    {"server float as integer", R::Server, "[chat]\nidle_channel_seconds = 30.5\n", "chat.idle_channel_seconds", 2},
    {"server string as number", R::Server, "[chat]\noperations_per_second = \"fast\"\n", "chat.operations_per_second", 2},
    {"server out of range", R::Server, "[rooms]\nmax_peers = 99999\n", "rooms.max_peers", 2},
    {"server below range", R::Server, "[chat]\nauth_timeout_ms = -1\n", "chat.auth_timeout_ms", 2},
    {"server list given as string", R::Server, "[rooms]\naccepted_versions = \"1.2,1.3\"\n", "rooms.accepted_versions", 2},
    {"server list of numbers", R::Server, "[rooms]\naccepted_versions = [1.2]\n", "rooms.accepted_versions", 2},
    {"server unknown key", R::Server, "[server]\nbind = \"0.0.0.0\"\n", "server.bind", 2},
    {"server misspelt key", R::Server, "[rooms]\nappid = \"x\"\n", "rooms.appid", 2},
};

// Treats the enum as bit flags: a row marked Both has to share a bit with Game and with Server, so
// it is run once for each.
bool Reads(const R readers, const R reader) {
    return (static_cast<unsigned>(readers) & static_cast<unsigned>(reader)) != 0;
}

// Holds no state; it only carries the row, and each row becomes a test of its own.
class BadSettingsFile : public testing::TestWithParam<BadFile> {};

TEST_P(BadSettingsFile, IsRefusedWithFileLineAndKey) {
    const BadFile& bad = GetParam();
    for (const R reader : {R::Game, R::Server}) {
        if (!Reads(bad.readers, reader)) continue;
        // Fresh for each reader, so a message left by the game's run cannot satisfy the checks of
        // the server's.
        DeploymentSettings settings;
        std::string error;
        EXPECT_FALSE(DeploymentSettings::ParseChecked(bad.text, "deploy.toml", reader, settings, &error)) << bad.name;
        EXPECT_NE(error.find("deploy.toml line " + std::to_string(bad.line) + ":"), std::string::npos) << error;
        EXPECT_NE(error.find(bad.key), std::string::npos) << error;
        // The whole message must fit on one log line, even when it reports a syntax error.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so "unparsable table"
// becomes unparsable_table. Names must stay unique after that change. The cast is needed because
// isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Files, BadSettingsFile, testing::ValuesIn(kBadFiles), [](const auto& param) {
    std::string name = param.param.name;
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST(SettingsCheck, UnknownKeysStopTheServerButTheGameOnlyWarns) {
    // Three kinds of unknown key: a misspelt key in a known table, a key in a misspelt table, and
    // a key outside any table.
    for (const char* text : {"[rooms]\nappid = \"x\"\n", "[ronms]\napp_id = \"x\"\n", "colour = \"red\"\n"}) {
        DeploymentSettings settings;
        std::string error;
        EXPECT_FALSE(DeploymentSettings::ParseChecked(text, "s.toml", SettingsReader::Server, settings, &error)) << text;
        EXPECT_NE(error.find("no such setting"), std::string::npos) << error;
        EXPECT_TRUE(DeploymentSettings::ParseChecked(text, "g.toml", SettingsReader::Game, settings, &error)) << text;
    }
    // Each program ignores the other's keys, whatever their value: it never reads them.
    std::string error;
    // Declared once for the checks below, which show that a wrong type goes unnoticed in a key of
    // the other program. The same string in send_rate is refused when the game reads it, as the
    // table of bad files shows.
    DeploymentSettings settings;
    EXPECT_TRUE(DeploymentSettings::ParseChecked("[rooms]\nmax_peers = \"x\"\n", "g.toml", SettingsReader::Game, settings, &error));
    EXPECT_TRUE(DeploymentSettings::ParseChecked("[rooms]\nsend_rate = \"x\"\n", "s.toml", SettingsReader::Server, settings, &error));
    // The result is not looked at, since the loop above already covers the refusal; only the
    // suggested spelling in the message matters.
    DeploymentSettings::ParseChecked("[rooms]\nappid = \"x\"\n", "s.toml", SettingsReader::Server, settings, &error);
    EXPECT_NE(error.find("did you mean rooms.app_id?"), std::string::npos) << error;
}

// Covers four ways to be refused, since each could leak the value by its own message: text after a
// closed string, a bare word that starts like true, a wrong type, and a number out of range. The
// searched fragment is part of the value, so even a partial quote fails the test.
TEST(SettingsCheck, MessagesNeverCarryTheValue) {
    DeploymentSettings settings;
    std::string error;
    EXPECT_FALSE(DeploymentSettings::ParseChecked("rooms.app_id = \"s3cr3t\" s3cr3t\n", "s.toml", SettingsReader::Server, settings, &error));
    EXPECT_EQ(error.find("s3cr3t"), std::string::npos) << error;
    EXPECT_FALSE(DeploymentSettings::ParseChecked("rooms.app_id = tru3s3cr3t\n", "s.toml", SettingsReader::Server, settings, &error));
    EXPECT_EQ(error.find("s3cr3t"), std::string::npos) << error;
    EXPECT_FALSE(DeploymentSettings::ParseChecked("rooms.app_id = 98765432\n", "s.toml", SettingsReader::Server, settings, &error));
    EXPECT_EQ(error.find("98765432"), std::string::npos) << error;
    // The right type this time, but above the permitted range, so the message comes from the range
    // check.
    EXPECT_FALSE(DeploymentSettings::ParseChecked("[rooms]\nmax_peers = 123456\n", "s.toml", SettingsReader::Server, settings, &error));
    EXPECT_EQ(error.find("123456"), std::string::npos) << error;
}

// Uses values at the edge of what is accepted, such as a max_peers of 4095, and reads them back
// through the typed getters.
TEST(SettingsCheck, GoodValuesAreReadAsWritten) {
    DeploymentSettings settings;
    std::string error;
    ASSERT_TRUE(DeploymentSettings::ParseChecked(
        "[rooms]\napp_id = \"a\"\naccepted_versions = [\"1.2\", \"1.3\"]\nmax_peers = 4095\n"
        "[chat]\noperations_per_second = 3\n[sandbox.orvane]\nbanner_delay_s = \"never\"\nvideo_delay_s = 2\n",
        "s.toml", SettingsReader::Server, settings, &error))
        << error;
    EXPECT_EQ(settings.GetStringList("rooms.accepted_versions"), (std::vector<std::string>{"1.2", "1.3"}));
    EXPECT_EQ(settings.GetInt("rooms.max_peers"), 4095);
    // The widening works in this direction only: an integer serves as a real, while 30.5 for an
    // integer key is refused.
    EXPECT_DOUBLE_EQ(settings.GetReal("chat.operations_per_second"), 3.0);  // an integer is a fine number
}

// A missing file is a success with nothing loaded, so a program can run on its defaults. A refused
// text is a failure and must leave nothing behind.
TEST(SettingsCheck, AMissingFileGivesDefaultsAndARefusedOneGivesNothing) {
    DeploymentSettings settings;
    std::string error;
    EXPECT_TRUE(DeploymentSettings::LoadChecked("/nonexistent/snake-arena.toml", SettingsReader::Game, settings, &error));
    EXPECT_FALSE(settings.LoadedFromFile());
    // Starts with a key already set, to prove that a refused parse clears the target. A caller
    // that ignored the result would otherwise go on with old values.
    DeploymentSettings refused = DeploymentSettings::Parse("rooms.app_id = \"kept\"\n");
    EXPECT_FALSE(DeploymentSettings::ParseChecked("rooms.app_id = 1\n", "s.toml", SettingsReader::Game, refused, &error));
    EXPECT_FALSE(refused.Has("rooms.app_id"));
}

}  // namespace
}  // namespace sa
