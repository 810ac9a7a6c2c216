#pragma once
// A player data store on its own settings file in a fresh folder, with a fixed clock and seed.
#include <gtest/gtest.h>

#include "../storage/TempFolder.h"
#include "engine/storage/SettingsDatabase.h"
#include "platform/engine_random.h"
#include "platform/engine_time.h"
#include "platform/settings_store.h"
#include "profile/DefaultAvatar.h"
#include "profile/PlayerProfile.h"

namespace sa::test {

// 2026-12-23T10:00:00.000Z
inline constexpr std::int64_t kSomeUtcMs = 1798020000000;

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SettingsStore::Open(folder.Path()));
        WallClock::Set(kSomeUtcMs + 500);
        Random::InitState(1);
        DefaultAvatar::Register();
    }
    void TearDown() override {
        SettingsStore::Close();
        WallClock::Follow();
    }

    // What a fresh run of the game would read from the device right now.
    std::optional<SettingsDatabase::Value> OnDevice(std::string_view key) const {
        return SettingsDatabase::OpenFile(folder.Path() / "settings.db")->Find(key);
    }
    std::string StoredText(std::string_view key) const {
        const auto value = OnDevice(key);
        return value ? std::get<std::string>(*value) : std::string("<absent>");
    }

    // A loaded store, as after its first frame.
    PlayerProfile& Loaded() {
        profile.LoadOrCreateLocalPlayerData();
        profile.LoadLocalProfilePicture();
        profile.LoadDefaultAvatarPicture();
        return profile;
    }

    TempFolder folder;
    PlayerProfile profile{folder.Path().string()};
};

}  // namespace sa::test
