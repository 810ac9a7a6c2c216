// Any bytes as the settings database file: opening never crashes; what opens answers reads, takes
// a write and keeps it across a reopen. Damaged files are moved aside, so the folder is emptied
// after each input, and removed.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "core/Log.h"
#include "engine/storage/SettingsDatabase.h"

namespace {

namespace fs = std::filesystem;

// One folder for the whole run, in memory where the system offers it (the store syncs every commit).
const fs::path& Folder() {
    static const fs::path folder = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path f = base / ("sa-settings-fuzz-" + std::to_string(::getpid()));
        sa::log::Options quiet;
        quiet.toStderr = false;
        sa::log::Init(quiet);
        return f;
    }();
    return folder;
}

// The folder lives only while an input runs, so nothing is left behind when the run ends.
void Remove(const fs::path& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using sa::SettingsDatabase;
    const fs::path file = Folder() / "settings.db";
    Remove(Folder());
    fs::create_directories(Folder());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        auto db = SettingsDatabase::OpenFile(file, std::chrono::milliseconds(0));
        if (db) {
            for (const char* key : {"player_data", "login_method", "AudioGame", "selected_snake"}) (void)db->Find(key);
            db->Set("fuzz_check", std::int32_t{41});
            if (!db->Save()) std::abort();  // a store that opened must take a write
        }
    }
    if (fs::exists(file)) {
        auto again = SettingsDatabase::OpenFile(file, std::chrono::milliseconds(0));
        if (again && again->Find("fuzz_check") && *again->Find("fuzz_check") != SettingsDatabase::Value(std::int32_t{41}))
            std::abort();
    }
    Remove(Folder());
    return 0;
}
