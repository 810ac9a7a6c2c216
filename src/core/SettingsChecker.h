#pragma once
// Checks a parsed settings file against the schema: every value of the right kind and within range,
// every key known. Used only by DeploymentSettings; it reports problems, never values (they may be secret).
#include <string>
#include <string_view>
#include <vector>

#include <toml++/toml.h>

#include "core/SettingsSchema.h"

namespace sa {

struct SettingsProblems {
    std::vector<std::string> errors;    // each stops the program: "FILE line N: KEY: what is wrong"
    std::vector<std::string> warnings;  // ignored keys
};

class SettingsChecker {
public:
    SettingsChecker(std::string_view sourceName, SettingsReader reader) : _source(sourceName), _reader(reader) {}

    SettingsProblems Check(const toml::table& root) const;

private:
    void CheckTable(const toml::table& table, const std::string& prefix, SettingsProblems& out) const;
    void CheckValue(const SettingKey& key, const toml::node& node, SettingsProblems& out) const;
    void Unknown(const std::string& path, const toml::node& node, SettingsProblems& out) const;
    std::string Where(const std::string& path, const toml::node& node) const;

    std::string _source;
    SettingsReader _reader;
};

}  // namespace sa
