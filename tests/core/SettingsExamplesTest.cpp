// The example settings files in config/ list every key of the schema that their program reads, each
// with its meaning, commented keys at their default; and the README names only files that exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <toml++/toml.h>

#include "core/DeploymentSettings.h"
#include "core/SettingsSchema.h"

namespace sa {
namespace {

// The source root comes from the build as a macro, so the tests find the files from any working
// directory.
const std::filesystem::path kSource = SA_SOURCE_DIR;

// A file that cannot be opened gives an empty string, not an error, so callers must check that
// they got something.
std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ListedKey {
    std::string value;  // as written
    bool commented = false;
    bool explained = false;  // a "# meaning" on the same line
    int line = 0;
};

// Every key written in the file, active ("key = v") or commented ("# key = v"), by dotted path.
std::map<std::string, ListedKey> ListedKeys(const std::string& text) {
    // Matches active table headers only. Keys below a commented header are counted under the last
    // active one.
    static const std::regex kTable(R"(^\s*\[([A-Za-z0-9_.]+)\]\s*(#.*)?$)");
    // Group 1 is the comment mark if there is one, group 2 the key, group 3 the rest of the line
    // with its meaning. Prose with several words before an equals sign does not match, but a
    // single word would be taken for a key.
    static const std::regex kKey(R"(^\s*(#\s*)?([A-Za-z0-9_.]+)\s*=\s*(.*?)\s*$)");
    std::map<std::string, ListedKey> keys;
    std::istringstream in(text);
    std::string table, line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (std::regex_match(line, m, kTable)) {
            table = m[1];
        } else if (std::regex_match(line, m, kKey)) {
            std::string rest = m[3];
            // Values here hold no '#', so the first one starts the meaning.
            const std::size_t hash = rest.find('#');
            // The value is what stands before the hash, without trailing spaces. For `20  # per
            // second` the hash is at 4, the search back from 3 stops at 1, and the first two
            // characters are kept. A hash followed by nothing but spaces or more hashes is no
            // explanation.
            ListedKey key{rest.substr(0, rest.find_last_not_of(" ", hash == std::string::npos ? rest.size() : hash - 1) + 1),
                          m[1].matched, hash != std::string::npos && rest.find_first_not_of("# ", hash) != std::string::npos,
                          number};
            // Keys above the first header keep their bare path. When a path is written twice, the
            // later line replaces the earlier one.
            keys[table.empty() ? std::string(m[2]) : table + "." + std::string(m[2])] = key;
        }
    }
    return keys;
}

// Compares a file with the schema in both directions: each key its program reads must be listed,
// and each listed key must be one the program reads.
void ExpectAgreement(const std::filesystem::path& file, const SettingsReader reader) {
    const std::string text = Read(file);
    ASSERT_FALSE(text.empty()) << file;
    std::string error;
    DeploymentSettings settings;
    // The parser sees the active lines only; the commented ones are checked through ListedKeys
    // below.
    EXPECT_TRUE(DeploymentSettings::ParseChecked(text, file.string(), reader, settings, &error)) << error;

    const auto listed = ListedKeys(text);
    std::set<std::string> wanted;
    for (const SettingKey& key : SettingsSchema::Keys()) {
        if (!key.ReadBy(reader)) continue;
        wanted.insert(std::string(key.key));
        const auto it = listed.find(std::string(key.key));
        if (it == listed.end()) {
            ADD_FAILURE() << file.filename() << " does not list " << key.key;
            // ADD_FAILURE does not leave the function, and the iterator is at the end, so the
            // checks below must be skipped.
            continue;
        }
        EXPECT_TRUE(it->second.explained) << file.filename() << " line " << it->second.line << ": " << key.key << " has no meaning";
        // An active key may show any valid value, and a key without a default has nothing to
        // compare with.
        if (it->second.commented && !key.defaultValue.empty()) {
            // A commented key shows the default the program uses without it.
            const toml::table shown = toml::parse("v = " + it->second.value);
            // Both sides are parsed before comparing, so differences in spacing do not count:
            // `[1,2]` equals `[1, 2]`.
            const toml::table fallback = toml::parse("v = " + std::string(key.defaultValue));
            EXPECT_EQ(shown, fallback) << file.filename() << " line " << it->second.line << ": " << key.key
                                       << " shows " << it->second.value << ", the default is " << key.defaultValue;
        }
    }
    for (const auto& [key, where] : listed) {
        EXPECT_TRUE(wanted.contains(key)) << file.filename() << " line " << where.line << ": " << key
                                          << " is not a setting of this program";
    }
}

TEST(SettingsExamples, GameExampleListsEveryGameKey) {
    ExpectAgreement(kSource / "config/snake-arena.example.toml", SettingsReader::Game);
}

TEST(SettingsExamples, ServerExampleListsEveryServerKey) {
    ExpectAgreement(kSource / "config/snake-arena-server.example.toml", SettingsReader::Server);
}

TEST(SettingsExamples, EverySchemaDefaultIsAValueOfItsOwnKind) {
    for (const SettingKey& key : SettingsSchema::Keys()) {
        EXPECT_FALSE(key.meaning.empty()) << key.key;
        if (key.defaultValue.empty()) continue;
        const std::string text = std::string(key.key) + " = " + std::string(key.defaultValue) + "\n";
        DeploymentSettings settings;
        std::string error;
        // A key that only the game reads must be checked as the game, because the server would
        // ignore it and accept any value. Keys read by both are checked as the server.
        EXPECT_TRUE(DeploymentSettings::ParseChecked(text, "default", key.readBy == SettingsReader::Game ? SettingsReader::Game : SettingsReader::Server,
                                                     settings, &error))
            << error;
    }
}

TEST(SettingsExamples, ReadmeNamesOnlySettingsFilesThatExist) {
    const std::string readme = Read(kSource / "README.md");
    static const std::regex kFile(R"(([A-Za-z0-9_./-]+\.toml)\b)");
    int named = 0;
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), kFile); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        // Only the bare name is skipped; a path such as config/snake-arena.example.toml is still
        // looked up from the source root.
        if (name == "snake-arena.toml") continue;  // the player's own file in the data folder
        ++named;
        EXPECT_TRUE(std::filesystem::is_regular_file(kSource / name)) << "README names " << name;
    }
    // Without this, an unreadable README would give no matches and the test would pass having
    // checked nothing.
    EXPECT_GT(named, 0);
}

}  // namespace
}  // namespace sa
