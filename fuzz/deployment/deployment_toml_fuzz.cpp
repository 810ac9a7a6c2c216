// Any text as the deployment settings file: parsing and checking it against the schema never crash,
// a refusal is one line, typed reads of the keys the game asks for give a value or the default, and
// an override reads back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/DeploymentSettings.h"
#include "core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        sa::log::Options options;
        options.toStderr = false;
        sa::log::Init(options);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const sa::SettingsReader reader : {sa::SettingsReader::Game, sa::SettingsReader::Server}) {
        sa::DeploymentSettings checked;
        std::string error;
        if (!sa::DeploymentSettings::ParseChecked(text, "fuzz", reader, checked, &error) && error.empty()) std::abort();
        (void)checked.GetStringList("rooms.accepted_versions");
    }
    auto settings = sa::DeploymentSettings::Parse(text, "fuzz");
    for (const char* key : {"rooms.address", "rooms.app_id", "chat.port", "sandbox.facebook.delay", "ads", "a.b.c", ""}) {
        (void)settings.GetString(key, "d");
        (void)settings.GetInt(key, 7);
        (void)settings.GetReal(key, 0.5);
        (void)settings.GetBool(key, true);
        (void)settings.Has(key);
    }
    settings.SetString("rooms.address", "127.0.0.1:1");
    if (settings.GetString("rooms.address") != "127.0.0.1:1") std::abort();
    return 0;
}
