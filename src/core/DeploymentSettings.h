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

namespace sa {

class DeploymentSettings {
public:
    DeploymentSettings();
    ~DeploymentSettings();
    DeploymentSettings(DeploymentSettings&&) noexcept;
    DeploymentSettings& operator=(DeploymentSettings&&) noexcept;

    // Reads a TOML file. A missing file is no error (defaults apply); a malformed one logs an error
    // naming the file and line, and gives empty settings.
    static DeploymentSettings Load(const std::filesystem::path& file);
    // Parses TOML text (tests, embedded defaults). Malformed text gives empty settings.
    static DeploymentSettings Parse(std::string_view text, std::string_view sourceName = "settings");

    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    std::int64_t GetInt(std::string_view key, std::int64_t fallback = 0) const;
    double GetReal(std::string_view key, double fallback = 0.0) const;
    bool GetBool(std::string_view key, bool fallback = false) const;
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
