// Saves the player record over and over, each time a little different, until it is killed. The
// durability test starts it and kills it at random moments. Writes one byte to stdout after the
// first save so the test knows a complete record is on the device.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/Log.h"
#include "platform/settings_store.h"
#include "profile/PlayerProfile.h"
#include "profile/SnakeCatalogue.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    sa::log::Init({.file = {}, .toStderr = true, .stderrLevel = sa::log::Level::Error});
    if (!sa::SettingsStore::Open(argv[1])) return 3;
    sa::PlayerProfile profile(argv[1]);
    profile.LoadOrCreateLocalPlayerData();
    sa::PlayerProfile::SetLoginMethod(sa::LoginMethod::FACEBOOK);

    // Every field follows one counter, so a record mixed from two saves would show.
    bool told = false;
    for (std::int32_t n = profile.CurrentCoins() + 1;; ++n) {
        sa::PlayerData& record = *profile.CurrentPlayerData();
        record.coins = n;
        record.exp = n * 3;
        record.lastProgressLevel = n;
        record.displayName = "Player-" + std::to_string(n) + std::string(static_cast<std::size_t>(n % 50), '#');
        record.snakesAcquiredDictionary[std::string(sa::SnakeCatalogue::IdAt(n % sa::SnakeCatalogue::kCount))] = true;
        if (!profile.SaveLocalPlayerData()) return 4;
        if (!told) {
            told = ::write(STDOUT_FILENO, "s", 1) == 1;
        }
    }
}
