#pragma once
// The game's key/value settings store: typed keys (32-bit integer, real, text) kept in an SQLite
// database in the player's data folder. Writes stay pending in memory until Save(), which commits
// them all in one durable transaction, so a crash never leaves a half-written store.
// One store per process; call it from the main thread only.
#include <cstdint>
#include <filesystem>
#include <string>
#include <optional>
#include <string_view>
#include <variant>

namespace sa {

class SettingsStore {
public:
    using Value = std::variant<std::int32_t, float, std::string>;

    // Opens <folder>/settings.db (creating the folder and file when missing). A previously open
    // store is saved and closed first. An unreadable database is moved aside, kept, and replaced by
    // a fresh one. Returns false when no file could be opened and written; the store then lives in
    // memory for the rest of the run and every Save() reports false.
    static bool Open(const std::filesystem::path& folder);
    // Saves pending writes and closes the file; the store is then an empty in-memory one.
    static void Close();
    // True while a database file backs the store.
    static bool IsOpen();
    // The database file in use (empty when in memory only).
    static std::filesystem::path File();

    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    // The value under the key whatever its kind, or none (the automation driver reads it so).
    static std::optional<Value> Get(std::string_view key);
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Commits every pending write in one transaction and waits until it is on the device.
    // On failure the writes stay pending, the error is logged and false is returned. After a
    // failed Open() nothing reaches the device: the writes become current in memory and false is
    // returned.
    static bool Save();
    // False while changes are not reaching the device: after a failed Open(), or after a failed
    // Save() until a later one succeeds. The menu tells the player so.
    static bool CanKeepChanges();
};

}  // namespace sa
