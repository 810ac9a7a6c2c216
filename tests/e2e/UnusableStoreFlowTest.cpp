// A game whose settings store cannot be used: the menu tells the player that progress cannot be
// saved, a signed-in player's save reports failure, and the game still plays from memory.
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "GameProcess.h"
#include "platform/settings_store.h"

namespace sa::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWarning = "MenuCanvas/ProfileBlock/SaveWarning";

// Holds a write lock over the whole file from this process, as a second game in the middle of a
// save would; the game under test is another process, so it meets the lock.
struct FileLock {
    int fd = -1;
    explicit FileLock(const fs::path& file) : fd(::open(file.c_str(), O_RDWR | O_CLOEXEC)) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fd < 0 || ::fcntl(fd, F_SETLK, &lock) != 0) ADD_FAILURE() << "could not lock " << file;
    }
    ~FileLock() {
        if (fd >= 0) ::close(fd);
    }
};

struct StoreCase {
    const char* name;
    bool usable;
    std::function<std::shared_ptr<void>(const fs::path& dataDir)> prepare;
    friend void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }
};

class StoreAtLaunch : public ::testing::TestWithParam<StoreCase> {
protected:
    void SetUp() override {
        _dataDir = fs::temp_directory_path() / ("sa_e2e_store_" + std::to_string(::getpid()) + "_" + GetParam().name);
        fs::remove_all(_dataDir);
        fs::create_directories(_dataDir);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(_dataDir, ignored);
    }
    fs::path _dataDir;
};

TEST_P(StoreAtLaunch, MenuSaysWhetherProgressCanBeSavedAndSavesSayTheTruth) {
    const auto guard = GetParam().prepare(_dataDir);
    GameProcess game({"--clock", "2026-06-01T12:00:00.000Z"}, _dataDir);
    game.Seconds(2.2);
    game.Frames(1);
    ASSERT_EQ(game.Ok(nlohmann::json{{"cmd", "scene"}})["name"], "MainMenu");
    EXPECT_EQ(game.Active(kWarning), !GetParam().usable);
    if (!GetParam().usable) {
        EXPECT_EQ(game.Text(std::string(kWarning) + "/Label"), "Progress cannot be saved on this device");
    }

    // A signed-in player's progress: saved only when the store works, and never claimed otherwise.
    game.Click("PLAY AS GUEST");
    game.Frames(1);
    auto record = game.Profile()["record"];
    record["coins"] = 700;
    const auto reply = game.Ok({{"cmd", "profile.set"}, {"record", record}, {"login", 2}});
    EXPECT_EQ(reply["saved"], GetParam().usable);
    EXPECT_EQ(game.Profile()["record"]["coins"], 700) << "the game plays on from memory";
    EXPECT_EQ(game.Send({{"cmd", "pref.set"}, {"key", "snakeInfoText"}, {"value", "x"}})["ok"], GetParam().usable);
    game.Click("HOME");
    EXPECT_EQ(game.Active(kWarning), !GetParam().usable) << "still said on the way home";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreAtLaunch,
    ::testing::Values(
        StoreCase{"usable", true, [](const fs::path&) { return std::shared_ptr<void>(); }},
        StoreCase{"file_is_a_folder", false,
                  [](const fs::path& dir) {
                      fs::create_directories(dir / "settings.db" / "inside");
                      return std::shared_ptr<void>();
                  }},
        StoreCase{"locked_by_another_process", false,
                  [](const fs::path& dir) {
                      // An earlier run's store, then held by "another game".
                      EXPECT_TRUE(SettingsStore::Open(dir));
                      SettingsStore::SetInt("coins", 1);
                      EXPECT_TRUE(SettingsStore::Save());
                      SettingsStore::Close();
                      return std::static_pointer_cast<void>(std::make_shared<FileLock>(dir / "settings.db"));
                  }}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sa::test
