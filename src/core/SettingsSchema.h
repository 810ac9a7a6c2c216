#pragma once
// Every key a deployment settings file may hold: its kind, default, allowed values, which program reads
// it and one line of meaning. Loading checks a file against this table, and the example files are kept
// in step with it by a test. A new key is one line in SettingsSchema.cpp.
#include <cstdint>
#include <span>
#include <string_view>

namespace sa {

enum class SettingKind {
    String,
    Int,         // a TOML integer within [min, max]
    Real,        // a TOML float or integer within [min, max]
    Bool,
    StringList,  // a TOML array of strings
    Delay,       // seconds (a number within [min, max]) or the string "never"
};

// Which program reads a key. The game runs the services in its own process without reading their keys.
enum class SettingsReader : std::uint8_t { Game = 1, Server = 2, Both = 3 };

struct SettingKey {
    std::string_view key;           // dotted path, "rooms.app_id"
    SettingKind kind;
    SettingsReader readBy;
    std::string_view defaultValue;  // as written in a settings file; empty for a derived default
    double min = 0.0;               // Int, Real and Delay only
    double max = 0.0;
    std::string_view choices;       // String only: the allowed words, '|' separated; empty: any text
    std::string_view meaning;

    bool ReadBy(const SettingsReader reader) const {
        return (static_cast<std::uint8_t>(readBy) & static_cast<std::uint8_t>(reader)) != 0;
    }
};

class SettingsSchema {
public:
    static std::span<const SettingKey> Keys();
    // The key's entry, or nullptr for a key no program reads.
    static const SettingKey* Find(std::string_view key);
    // True when some key lives under this table ("sandbox" and "sandbox.orvane" for "sandbox.orvane.reward").
    static bool IsTable(std::string_view path);
    // "an integer from 1 to 100", "true or false", ...: what a value of the key must be.
    static std::string Expectation(const SettingKey& key);
};

}  // namespace sa
