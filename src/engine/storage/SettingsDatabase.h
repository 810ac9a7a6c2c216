#pragma once
// One settings database: committed values cached in memory, writes pending until Save(), which
// commits them in a single durable SQLite transaction (WAL, synchronous=FULL). The static
// SettingsStore facade holds one of these for the game; tests open their own.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace sa {

class SettingsDatabase {
public:
    using Value = std::variant<std::int32_t, float, std::string>;

    // Opens (or creates) the database file. An unreadable file (an empty one too) is moved aside
    // beside itself and a fresh database replaces it. Returns none when no database file can be
    // used at all, including one that reads but cannot be written.
    // busyWait: how long a write waits for another process holding the file.
    static std::unique_ptr<SettingsDatabase> OpenFile(const std::filesystem::path& file,
                                                      std::chrono::milliseconds busyWait = std::chrono::seconds(2));
    // A store that lives only in memory (no file); Save() just makes the pending writes current.
    static std::unique_ptr<SettingsDatabase> OpenInMemory();

    ~SettingsDatabase();  // closes without saving
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;

    // The current value (pending writes win over committed ones).
    std::optional<Value> Find(std::string_view key) const;
    void Set(std::string_view key, Value value);
    void Delete(std::string_view key);
    void DeleteAll();

    bool Save();
    bool HasPending() const { return _clearAll || !_pending.empty(); }
    const std::filesystem::path& File() const { return _file; }

private:
    struct Statement;
    SettingsDatabase(std::filesystem::path file, std::chrono::milliseconds busyWait);
    enum class OpenResult { Ok, Unreadable, Failed };
    OpenResult OpenConnection();
    bool HasOurShape() const;
    bool LoadCommitted();
    bool CanWrite() const;
    bool Commit();
    void CloseConnection();

    std::filesystem::path _file;
    std::chrono::milliseconds _busyWait;
    sqlite3* _db = nullptr;
    std::unique_ptr<Statement> _upsert;
    std::unique_ptr<Statement> _delete;
    std::map<std::string, Value, std::less<>> _committed;
    std::map<std::string, std::optional<Value>, std::less<>> _pending;  // none: delete the key
    bool _clearAll = false;
};

}  // namespace sa
