/*
 * Stores typed settings by key in a SQLite file, behind an in-memory copy that answers reads. Set,
 * Delete and DeleteAll change just _pending and _clearAll; Find lays these over _committed, and
 * Save writes them in one transaction before folding them into _committed. OpenFile checks the
 * file's contents, its table shape and that it can be written before handing out a store, and
 * moves an unreadable file aside to start afresh. A store from OpenInMemory opens no connection,
 * so its Save does the folding alone.
 */
#include "engine/storage/SettingsDatabase.h"

#include <chrono>
#include <ctime>
#include <limits>
#include <system_error>

#include <sqlite3.h>

#include "core/Log.h"

namespace sa {

namespace fs = std::filesystem;

namespace {

// These numbers are stored in the kind column, so changing one would misread settings already
// saved.
enum Kind : int { kInt = 0, kFloat = 1, kText = 2 };

constexpr std::size_t kMaxBytes = 100'000'000;  // well inside SQLite's limits and an int

bool IsUnreadableCode(int rc) {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff is 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

// Keeps an unreadable database (and its journal files) beside the new one instead of deleting it:
// it may still hold the player's data for someone to recover.
void MoveAside(const fs::path& file) {
    std::error_code ec;
    fs::path target = file;
    target += ".unreadable-" + UtcStamp();
    // The stamp is only exact to the second, so a name already taken gets -2, then -3, and so on.
    for (int n = 2; fs::exists(target, ec); ++n) {
        target = file;
        target += ".unreadable-" + UtcStamp() + "-" + std::to_string(n);
    }
    fs::rename(file, target, ec);
    if (ec) {
        log::Error("!!! SettingsStore ERROR !!! Could not move the unreadable store aside: {}", ec.message());
        return;
    }
    // SQLite finds these files by the database's name plus the suffix, so they are renamed to
    // match; left behind, they would sit beside the fresh database.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = file;
        side += suffix;
        if (fs::exists(side, ec)) {
            fs::path sideTarget = target;
            sideTarget += suffix;
            fs::rename(side, sideTarget, ec);
        }
    }
    log::Error("!!! SettingsStore ERROR !!! The settings store was unreadable; kept it as {} and started a fresh one",
               target.filename().string());
}

}  // namespace

struct SettingsDatabase::Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

SettingsDatabase::SettingsDatabase(fs::path file, std::chrono::milliseconds busyWait)
    : _file(std::move(file)), _busyWait(busyWait) {}

SettingsDatabase::~SettingsDatabase() { CloseConnection(); }

std::unique_ptr<SettingsDatabase> SettingsDatabase::OpenInMemory() {
    return std::unique_ptr<SettingsDatabase>(new SettingsDatabase({}, {}));
}

// Returns null when no usable store results. A missing file is not an error, since OpenConnection
// creates it; an unreadable one gets a single further try after MoveAside.
std::unique_ptr<SettingsDatabase> SettingsDatabase::OpenFile(const fs::path& file, std::chrono::milliseconds busyWait) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    std::unique_ptr<SettingsDatabase> db(new SettingsDatabase(file, busyWait));
    // SQLite takes an empty file for a new database, but ours is never empty once opened (the
    // journal switch writes the header): an empty one was cut short or is not ours.
    OpenResult result = OpenResult::Unreadable;
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 && !ec)
        log::Error("!!! SettingsStore ERROR !!! The store file {} is empty", file.string());
    else
        result = db->OpenConnection();
    // Closed first so SQLite no longer holds the file when it is renamed. A Failed result skips
    // this step: a locked or unwritable file says nothing against its contents.
    if (result == OpenResult::Unreadable) {
        db->CloseConnection();
        MoveAside(file);
        result = db->OpenConnection();
    }
    if (result != OpenResult::Ok) {
        db->CloseConnection();
        log::Error("!!! SettingsStore ERROR !!! Could not open the settings store {}", file.string());
        return nullptr;
    }
    return db;
}

SettingsDatabase::OpenResult SettingsDatabase::OpenConnection() {
    const std::string path = _file.string();
    // NOMUTEX drops SQLite's own locking of the connection, so two threads must not use it at
    // once.
    int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    // Reads rc by reference, so rc must hold the failing step's code when this is called. _db is
    // null if SQLite could not even allocate the connection, hence sqlite3_errstr.
    const auto fail = [&](const char* step) {
        log::Error("!!! SettingsStore ERROR !!! {}: {}", step, _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc));
        return IsUnreadableCode(rc) ? OpenResult::Unreadable : OpenResult::Failed;
    };
    if (rc != SQLITE_OK) return fail("open");
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, static_cast<int>(_busyWait.count()));

    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(_db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail("check");
    rc = sqlite3_step(check);
    if (rc != SQLITE_ROW) {
        // Busy (another process holds the file) or an I/O error is no verdict on the contents:
        // such a file must not be moved aside.
        sqlite3_finalize(check);
        return fail("check");
    }
    // quick_check answers with a single row "ok" for a sound file and with problem descriptions
    // otherwise, so the first row decides.
    const auto* verdict = sqlite3_column_text(check, 0);
    const bool healthy = verdict != nullptr && std::string_view(reinterpret_cast<const char*>(verdict)) == "ok";
    sqlite3_finalize(check);
    if (!healthy) {
        log::Error("!!! SettingsStore ERROR !!! The store failed its integrity check");
        return OpenResult::Unreadable;
    }

    // Nothing is written to the file before it is known to be ours and sound, so a file that is
    // moved aside is kept exactly as it was found.
    if (!HasOurShape()) {
        log::Error("!!! SettingsStore ERROR !!! The file holds a different settings table");
        return OpenResult::Unreadable;
    }

    // WAL with a full sync on every commit: a commit is on the device when Save() returns, and a
    // crash at any moment leaves either the old or the new state.
    rc = sqlite3_exec(_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail("journal mode");

    // value has no declared type, so integers, reals and text are stored as bound. It allows NULL,
    // which is how a NaN float is kept.
    rc = sqlite3_exec(_db,
                      "CREATE TABLE IF NOT EXISTS settings("
                      "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail("create table");

    // Prepared only now, because compiling these statements needs the table to exist.
    _upsert = std::make_unique<Statement>();
    _delete = std::make_unique<Statement>();
    rc = sqlite3_prepare_v2(_db,
                            "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
                            "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                            -1, &_upsert->stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(_db, "DELETE FROM settings WHERE key = ?1", -1, &_delete->stmt, nullptr);
    if (rc != SQLITE_OK) return fail("prepare");
    if (!LoadCommitted()) return IsUnreadableCode(sqlite3_errcode(_db)) ? OpenResult::Unreadable : OpenResult::Failed;
    return CanWrite() ? OpenResult::Ok : OpenResult::Failed;
}

// A store that reads but cannot commit (read-only folder or file, another process holding the
// write lock, no space left) must not pass for a working one: every save would fail later.
// Rewriting the header's user version commits one page without touching the settings.
bool SettingsDatabase::CanWrite() const {
    sqlite3_stmt* read = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(_db, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK && sqlite3_step(read) == SQLITE_ROW)
        version = sqlite3_column_int(read, 0);
    sqlite3_finalize(read);
    const std::string probe = "BEGIN IMMEDIATE; PRAGMA user_version = " + std::to_string(version) + "; COMMIT;";
    if (sqlite3_exec(_db, probe.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    log::Error("!!! SettingsStore ERROR !!! The store cannot be written: {}", sqlite3_errmsg(_db));
    // Autocommit off means the failed batch left its transaction open; it must end, or the next
    // BEGIN would fail.
    if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool SettingsDatabase::HasOurShape() const {
    sqlite3_stmt* columns = nullptr;
    if (sqlite3_prepare_v2(_db,
                           "SELECT count(*), coalesce(sum(name IN ('key', 'kind', 'value')), 0) "
                           "FROM pragma_table_info('settings')",
                           -1, &columns, nullptr) != SQLITE_OK)
        return false;
    bool ours = false;
    if (sqlite3_step(columns) == SQLITE_ROW) {
        const int count = sqlite3_column_int(columns, 0);
        const int known = sqlite3_column_int(columns, 1);
        // Columns key, value and note give count 3 but known 2, so that table is refused. With no
        // table, sum over no rows is NULL, which the coalesce turns into 0.
        ours = count == 0 || (count == 3 && known == 3);  // no table yet, or exactly ours
    }
    sqlite3_finalize(columns);
    return ours;
}

bool SettingsDatabase::LoadCommitted() {
    _committed.clear();
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(_db, "SELECT key, kind, value FROM settings", -1, &select, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        // The length comes from SQLite rather than from a terminator, so a key holding a zero byte
        // is read whole.
        std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        switch (sqlite3_column_int(select, 1)) {
            case kInt: _committed[key] = static_cast<std::int32_t>(sqlite3_column_int(select, 2)); break;
            case kFloat:
                // SQLite keeps a NaN as NULL.
                _committed[key] = sqlite3_column_type(select, 2) == SQLITE_NULL
                                      ? std::numeric_limits<float>::quiet_NaN()
                                      : static_cast<float>(sqlite3_column_double(select, 2));
                break;
            case kText: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
                _committed[key] = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 2)));
                break;
            }
            default: log::Warning("### SettingsStore ### Skipping a key of unknown kind"); break;
        }
        // Lets the loop condition pass for another step; SQLITE_DONE or an error then ends the
        // loop and is judged below.
        rc = SQLITE_OK;
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) {
        log::Error("!!! SettingsStore ERROR !!! read: {}", sqlite3_errmsg(_db));
        return false;
    }
    return true;
}

void SettingsDatabase::CloseConnection() {
    // Statements go before the connection, since sqlite3_close refuses to close while any are
    // unfinalized.
    _upsert.reset();
    _delete.reset();
    if (_db) sqlite3_close(_db);
    _db = nullptr;
}

// A pending entry wins, even an empty one, which means deleted. After DeleteAll and then Set of a
// to 1, a gives 1 and other keys give nothing, whatever _committed still holds.
std::optional<SettingsDatabase::Value> SettingsDatabase::Find(std::string_view key) const {
    if (const auto pending = _pending.find(key); pending != _pending.end()) return pending->second;
    if (_clearAll) return std::nullopt;
    if (const auto committed = _committed.find(key); committed != _committed.end()) return committed->second;
    return std::nullopt;
}

void SettingsDatabase::Set(std::string_view key, Value value) {
    _pending.insert_or_assign(std::string(key), std::optional<Value>(std::move(value)));
}

void SettingsDatabase::Delete(std::string_view key) {
    // An empty value is stored rather than the entry erased, as the committed value would
    // otherwise show through in Find.
    _pending.insert_or_assign(std::string(key), std::optional<Value>());
}

void SettingsDatabase::DeleteAll() {
    // Earlier changes are moot once everything goes; entries added afterwards apply on top of the
    // clear.
    _pending.clear();
    _clearAll = true;
}

bool SettingsDatabase::Save() {
    if (!HasPending()) return true;
    // On failure _pending and _clearAll are untouched, so a later Save tries the same changes
    // again.
    if (_db && !Commit()) return false;
    if (_clearAll) _committed.clear();
    for (auto& [key, value] : _pending) {
        if (value) _committed.insert_or_assign(key, std::move(*value));
        else _committed.erase(key);
    }
    _pending.clear();
    _clearAll = false;
    return true;
}

bool SettingsDatabase::Commit() {
    const auto failed = [&](const char* step) {
        // Logged before the rollback, which would replace the connection's error message.
        log::Error("!!! SettingsStore ERROR !!! save ({}): {}", step, sqlite3_errmsg(_db));
        if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    if (sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return failed("begin");
    if (_clearAll && sqlite3_exec(_db, "DELETE FROM settings", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed("clear");
    for (const auto& [key, value] : _pending) {
        const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
        // Lengths are passed to SQLite as int below, so oversized ones must be caught before the
        // casts. One such entry fails the whole save, and the rollback undoes the entries already
        // written.
        if (key.size() > kMaxBytes || (text && text->size() > kMaxBytes)) {
            log::Error("!!! SettingsStore ERROR !!! save: a key or text is longer than {} bytes", kMaxBytes);
            return failed("size");
        }
        sqlite3_stmt* const stmt = value ? _upsert->stmt : _delete->stmt;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        // SQLITE_STATIC makes SQLite use these bytes without a copy, so _pending must not change
        // until the step is done.
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value) {
            if (const auto* i = std::get_if<std::int32_t>(&*value)) {
                sqlite3_bind_int(stmt, 2, kInt);
                sqlite3_bind_int(stmt, 3, *i);
            } else if (const auto* f = std::get_if<float>(&*value)) {
                sqlite3_bind_int(stmt, 2, kFloat);
                sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
            } else {
                const auto& s = std::get<std::string>(*value);
                sqlite3_bind_int(stmt, 2, kText);
                sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
        }
        const int rc = sqlite3_step(stmt);
        // Reset before rc is judged, so the statement is no longer running when COMMIT or ROLLBACK
        // follows.
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) return failed("write");
    }
    if (sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed("commit");
    return true;
}

}  // namespace sa
