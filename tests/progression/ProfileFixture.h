#pragma once
// A fresh engine on a fixed step with the settings store in memory and a live, signed-in player
// data store, so rewards can be paid and saved.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine.h"
#include "platform/settings_store.h"
#include "platform/tween.h"
#include "profile/DataManager.h"

namespace sa::test {

class ProfileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Time::UseFixedStep(kStep);
        SettingsStore::Close();
        SettingsStore::DeleteAll();
        Application::SetPersistentDataPath(std::filesystem::temp_directory_path() / "sa_progression_tests");
        TweenFrameHook::Install();
        GameObject::Create("DataManager").AddComponent<DataManager>();
        FrameLoop::RunFrames(1);
        DataManager::SetLoginMethod(LoginMethod::FACEBOOK);
    }
    void TearDown() override {
        tween::KillAll();
        Engine::Reset();
        SettingsStore::DeleteAll();
    }
    // Runs frames for `seconds` of game time.
    static void Run(const double seconds) {
        const double end = Time::time() + seconds;
        while (Time::time() + 1e-9 < end) FrameLoop::RunFrame();
    }
    static void SetLevel(const int level) {
        PlayerData record = *DataManager::CurrentPlayerData();
        record.exp = level * 1000;
        DataManager::SetLocalPlayerData(record);
    }

    static constexpr double kStep = 1.0 / 120.0;
};

}  // namespace sa::test
