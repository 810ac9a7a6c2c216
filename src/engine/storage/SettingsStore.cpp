#include "platform/settings_store.h"

#include "core/Log.h"
#include "engine/storage/SettingsDatabase.h"

namespace sa {

namespace {

constexpr const char* kFileName = "settings.db";

// The one store of the process; an in-memory one until Open() so early reads and writes are safe.
// After a failed Open() it stays in memory so the game runs on, but no save claims success.
struct StoreState {
    std::unique_ptr<SettingsDatabase> db = SettingsDatabase::OpenInMemory();
    bool openFailed = false;
    bool lastSaveFailed = false;
};

StoreState& State() {
    static StoreState state;
    return state;
}

std::unique_ptr<SettingsDatabase>& Current() { return State().db; }

template <typename T>
T GetAs(std::string_view key, T defaultValue) {
    const auto value = Current()->Find(key);
    if (!value) return defaultValue;
    if (const auto* typed = std::get_if<T>(&*value)) return *typed;
    return defaultValue;  // stored under another kind
}

}  // namespace

bool SettingsStore::Open(const std::filesystem::path& folder) {
    Close();
    auto db = SettingsDatabase::OpenFile(folder / kFileName);
    if (!db) {
        log::Error("!!! SettingsStore ERROR !!! Settings will not be kept after this run");
        State().openFailed = true;
        return false;
    }
    Current() = std::move(db);
    return true;
}

void SettingsStore::Close() {
    auto& state = State();
    if (!state.db->File().empty()) state.db->Save();
    state.db = SettingsDatabase::OpenInMemory();
    state.openFailed = false;
    state.lastSaveFailed = false;
}

bool SettingsStore::IsOpen() { return !Current()->File().empty(); }
std::filesystem::path SettingsStore::File() { return Current()->File(); }

std::int32_t SettingsStore::GetInt(std::string_view key, std::int32_t defaultValue) {
    return GetAs<std::int32_t>(key, defaultValue);
}
float SettingsStore::GetFloat(std::string_view key, float defaultValue) { return GetAs<float>(key, defaultValue); }
std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) {
    return GetAs<std::string>(key, std::string(defaultValue));
}
std::optional<SettingsStore::Value> SettingsStore::Get(std::string_view key) { return Current()->Find(key); }

void SettingsStore::SetInt(std::string_view key, std::int32_t value) { Current()->Set(key, value); }
void SettingsStore::SetFloat(std::string_view key, float value) { Current()->Set(key, value); }
void SettingsStore::SetString(std::string_view key, std::string_view value) {
    Current()->Set(key, std::string(value));
}

bool SettingsStore::HasKey(std::string_view key) { return Current()->Find(key).has_value(); }
void SettingsStore::DeleteKey(std::string_view key) { Current()->Delete(key); }
void SettingsStore::DeleteAll() { Current()->DeleteAll(); }
bool SettingsStore::Save() {
    auto& state = State();
    if (state.openFailed) {
        // Later reads still see the writes; only the device never gets them. Said once, not per save.
        state.db->Save();
        if (!state.lastSaveFailed)
            log::Error("!!! SettingsStore ERROR !!! Nothing is saved: the settings store could not be opened");
        state.lastSaveFailed = true;
        return false;
    }
    state.lastSaveFailed = !state.db->Save();
    return !state.lastSaveFailed;
}

bool SettingsStore::CanKeepChanges() { return !State().openFailed && !State().lastSaveFailed; }

}  // namespace sa
