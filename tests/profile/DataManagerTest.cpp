/*
 * Runs the player data store as a component inside the engine: a scene creates it, a frame starts
 * it, and the static DataManager calls then reach the live instance. Other tests send JSON lines
 * to a Driver and compare the replies with the settings store and the live record. The engine, the
 * scene list and the settings store are shared by the whole process, so the fixture resets and
 * reopens them around each test. A test that needs a record must load the scene and then run a
 * frame.
 */
#include <gtest/gtest.h>

#include "../storage/TempFolder.h"
#include "platform/engine.h"
#include "platform/engine_driver.h"
#include "platform/settings_store.h"
#include "profile/DataManager.h"
#include "profile/ProfileDriverCommands.h"

#include <nlohmann/json.hpp>

namespace sa {
namespace {

// A start-up scene holding the data store, run by the engine with a fixed step.
class DataManagerTest : public ::testing::Test {
protected:
    // Registering a scene only keeps the function that builds it. No store exists until a test
    // loads "Start", which the test without a store depends on.
    void SetUp() override {
        Engine::Reset();
        Application::SetPersistentDataPath(folder.Path());
        ASSERT_TRUE(SettingsStore::Open(folder.Path()));
        SceneManager::Register("Start", 0, [] { GameObject::Create("DataManager").AddComponent<DataManager>(); });
        SceneManager::Register("Other", 1, [] { GameObject::Create("Thing"); });
    }
    // Set-up in reverse: the settings store is still open while the engine is reset, and it is
    // closed before the folder member is destroyed.
    void TearDown() override {
        Engine::Reset();
        SettingsStore::Close();
    }
    test::TempFolder folder;
};

TEST_F(DataManagerTest, LoadsTheRecordOnItsFirstFrame) {
    SettingsStore::SetString("player_data", R"({"displayName":"Kim","coins":5})");
    ASSERT_TRUE(SceneManager::LoadScene("Start"));
    ASSERT_NE(DataManager::Instance(), nullptr);
    EXPECT_EQ(DataManager::CurrentPlayerData(), nullptr);  // created, not yet started
    // Saving needs a record, and the instance has none before its first frame.
    EXPECT_FALSE(DataManager::SaveLocalPlayerData());

    FrameLoop::RunFrame();
    ASSERT_NE(DataManager::CurrentPlayerData(), nullptr);
    EXPECT_EQ(DataManager::CurrentPlayerData()->displayName, "Kim");
    EXPECT_EQ(DataManager::CurrentCoins(), 5);
    ASSERT_TRUE(DataManager::DefaultAvatarPicture());
    // No login method was stored, so the player counts as not logged in and gets the default
    // avatar.
    EXPECT_EQ(DataManager::CurrentProfilePicture(), DataManager::DefaultAvatarPicture());
}

TEST_F(DataManagerTest, ASecondStoreDestroysItselfAndTheFirstKeepsItsRecord) {
    ASSERT_TRUE(SceneManager::LoadScene("Start"));
    FrameLoop::RunFrame();
    DataManager* const first = DataManager::Instance();
    // These coins are only in memory. If the second store took over, it would load a fresh record
    // and the count would be 0 instead of 40.
    DataManager::AddCoins(40);

    ASSERT_TRUE(SceneManager::LoadScene("Start"));  // reloading the first scene builds another store
    // The second frame leaves time for the duplicate to be removed after it has started, before
    // the roots are counted.
    FrameLoop::RunFrames(2);
    EXPECT_EQ(DataManager::Instance(), first);
    EXPECT_EQ(DataManager::CurrentCoins(), 40);
    // Both root lists are searched, since a store that outlives scene loads and one just built by
    // the scene need not be in the same list.
    int stores = 0;
    for (const auto& root : SceneManager::GetActiveScene().GetRootGameObjects())
        if (root && root->GetComponent<DataManager>()) ++stores;
    for (const auto& root : SceneManager::KeptScene().GetRootGameObjects())
        if (root && root->GetComponent<DataManager>()) ++stores;
    EXPECT_EQ(stores, 1);
}

TEST_F(DataManagerTest, SurvivesSceneLoads) {
    ASSERT_TRUE(SceneManager::LoadScene("Start"));
    FrameLoop::RunFrame();
    DataManager* const first = DataManager::Instance();
    // "Other" builds no store, so an instance found afterwards can only be the one made by
    // "Start".
    ASSERT_TRUE(SceneManager::LoadScene("Other"));
    FrameLoop::RunFrame();
    EXPECT_EQ(DataManager::Instance(), first);
    EXPECT_NE(DataManager::CurrentPlayerData(), nullptr);
}

TEST_F(DataManagerTest, WithoutAStoreTheOperationsAreHarmless) {
    EXPECT_EQ(DataManager::Instance(), nullptr);
    EXPECT_EQ(DataManager::CurrentPlayerData(), nullptr);
    EXPECT_EQ(DataManager::CurrentCoins(), 0);
    // With a record, 5000 points would lift level 0 to 5 and return true. False shows that nothing
    // was added.
    EXPECT_FALSE(DataManager::AddExp(5000));
    DataManager::AcquireSnake("lava");
    EXPECT_FALSE(DataManager::IsSnakeAcquired("lava"));
    // The first snake is listed even with no record to read it from.
    EXPECT_EQ(DataManager::GetAcquiredSnakes(), std::vector<std::string>{"armourd"});
    EXPECT_FALSE(DataManager::SaveLocalPlayerData());
}

// Parsing throws on text that is not JSON, so a malformed reply fails the test here, before any
// member is compared.
nlohmann::json Ask(Driver& driver, const std::string& line) { return nlohmann::json::parse(driver.Handle(line)); }

// The kind of the JSON value picks the kind of setting: 25 is read back as an int, 0.5 as a float
// and "lava" as a string.
TEST_F(DataManagerTest, DriverReadsAndWritesSettingsByKind) {
    ProfileDriverCommands::Register();
    Driver driver;
    EXPECT_EQ(Ask(driver, R"({"cmd":"pref.get","key":"coinsAmount"})")["exists"], false);
    auto reply = Ask(driver, R"({"cmd":"pref.set","key":"coinsAmount","value":25})");
    EXPECT_EQ(reply["ok"], true);
    EXPECT_EQ(reply["value"], 25);
    EXPECT_EQ(SettingsStore::GetInt("coinsAmount"), 25);
    Ask(driver, R"({"cmd":"pref.set","key":"AudioGame","value":0.5})");
    EXPECT_FLOAT_EQ(SettingsStore::GetFloat("AudioGame"), 0.5f);
    Ask(driver, R"({"cmd":"pref.set","key":"selected_snake","value":"lava"})");
    EXPECT_EQ(SettingsStore::GetString("selected_snake"), "lava");
    EXPECT_EQ(Ask(driver, R"({"cmd":"pref.get","key":"selected_snake"})")["value"], "lava");

    reply = Ask(driver, R"({"cmd":"pref.delete","key":"selected_snake"})");
    EXPECT_EQ(reply["exists"], false);
    EXPECT_FALSE(SettingsStore::HasKey("selected_snake"));

    // 4294967296 is one more than 32 bits can hold and would become 0 if cut down, so it must be
    // refused. The other lines lack a key, lack a value or give a list.
    for (const char* bad : {R"({"cmd":"pref.get"})", R"({"cmd":"pref.set","key":"k","value":[1]})",
                            R"({"cmd":"pref.set","key":"k","value":4294967296})", R"({"cmd":"pref.set","key":"k"})"}) {
        reply = Ask(driver, bad);
        EXPECT_EQ(reply["ok"], false) << bad;
        EXPECT_TRUE(reply["error"].is_string()) << bad;
    }
}

TEST_F(DataManagerTest, DriverInstallsAndReadsTheProfile) {
    ProfileDriverCommands::Register();
    Driver driver;
    ASSERT_TRUE(SceneManager::LoadScene("Start"));
    FrameLoop::RunFrame();

    // Login 2 is a signed-in player, so the record is also written to the settings. Its 2000
    // points make level 2.
    auto reply = Ask(driver, R"({"cmd":"profile.set","record":{"displayName":"Ann","coins":7,"exp":2000},"login":2})");
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    EXPECT_EQ(reply["saved"], true);
    EXPECT_EQ(reply["login"], 2);
    EXPECT_EQ(reply["record"]["coins"], 7);
    // Members left out of the request are filled with defaults and written in the record's own
    // field order, so facebookId comes first although it was not sent.
    EXPECT_TRUE(reply["json"].get<std::string>().starts_with(R"({"facebookId":"","appleId":"","displayName":"Ann")"));
    EXPECT_EQ(DataManager::CurrentLevel(), 2);
    // The reply carries the exact stored text, not a second rendering of it.
    EXPECT_EQ(SettingsStore::GetString("player_data"), reply["json"].get<std::string>());

    reply = Ask(driver, R"({"cmd":"profile.set","record":{"displayName":"Guest-1"},"login":1})");
    EXPECT_EQ(reply["saved"], false);  // a guest's record stays in memory
    EXPECT_EQ(Ask(driver, R"({"cmd":"profile"})")["record"]["displayName"], "Guest-1");

    // The error must name the member that did not fit, so the sender can find it.
    reply = Ask(driver, R"({"cmd":"profile.set","record":{"coins":"lots"}})");
    EXPECT_EQ(reply["ok"], false);
    EXPECT_NE(reply["error"].get<std::string>().find("coins"), std::string::npos);
    // 7 is outside the login values 0 to 3.
    EXPECT_EQ(Ask(driver, R"({"cmd":"profile.set","login":7})")["ok"], false);
}

}  // namespace
}  // namespace sa
