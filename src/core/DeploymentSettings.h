#pragma once
// The deployment settings file (TOML): service addresses and app ids, ad network ids, Facebook and
// Apple application settings, share links. Nothing of that is built into the code. Values are read
// by dotted key ("rooms.app_id"); a missing key gives the caller's default. Values are never logged.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/SettingsSchema.h"

namespace sa {

class DeploymentSettings {
public:
    DeploymentSettings();
    ~DeploymentSettings();
    DeploymentSettings(DeploymentSettings&&) noexcept;
    DeploymentSettings& operator=(DeploymentSettings&&) noexcept;

    // Reads a TOML file unchecked (tools and tests). A missing file is no error (defaults apply); a
    // malformed one logs an error naming the file and line, and gives empty settings.
    static DeploymentSettings Load(const std::filesystem::path& file);
    // Parses TOML text (tests, embedded defaults). Malformed text gives empty settings.
    static DeploymentSettings Parse(std::string_view text, std::string_view sourceName = "settings");

    // Reads a TOML file and checks it against the settings schema for the program that reads it. A
    // file that does not parse, a value of the wrong kind or out of range, and for the server a key
    // the schema does not know give false with one line naming the file, line and key in *error;
    // ignored keys are logged as warnings. A missing file is no error (defaults apply).
    static bool LoadChecked(const std::filesystem::path& file, SettingsReader reader, DeploymentSettings& out,
                            std::string* error);
    // The same for TOML text (tests); sourceName stands for the file in the messages.
    static bool ParseChecked(std::string_view text, std::string_view sourceName, SettingsReader reader,
                             DeploymentSettings& out, std::string* error);

    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    std::int64_t GetInt(std::string_view key, std::int64_t fallback = 0) const;
    double GetReal(std::string_view key, double fallback = 0.0) const;
    bool GetBool(std::string_view key, bool fallback = false) const;
    // A TOML array of strings; other elements are skipped, a missing key or another kind gives {}.
    std::vector<std::string> GetStringList(std::string_view key) const;
    bool Has(std::string_view key) const;

    // Overrides a value in memory (command-line flags such as --server win over the file).
    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, std::int64_t value);

    bool LoadedFromFile() const { return _loadedFromFile; }

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    bool _loadedFromFile = false;
};

}  // namespace sa
