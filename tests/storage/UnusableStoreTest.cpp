// A settings store the game cannot use at start: it must say so, keep the game running in memory,
// report every save as failed and leave the file it found exactly as it was.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "core/Log.h"
#include "engine/storage/SettingsDatabase.h"
#include "platform/settings_store.h"

namespace sa {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kSkipped = 77;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool LogHas(const std::string& part) {
    const auto lines = log::Recent(50);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// A store with one saved key, closed, as an earlier run leaves it.
void SaveEarlierRun(const fs::path& folder) {
    ASSERT_TRUE(SettingsStore::Open(folder));
    SettingsStore::SetInt("coins", 1234);
    ASSERT_TRUE(SettingsStore::Save());
    SettingsStore::Close();
}

// Holds a write lock over the whole file, as another process in the middle of a write does.
// fcntl locks belong to the process, so the store under test must run in a child.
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

// Makes the folder read-only for this process alone: as root a permission bit stops nothing, so a
// read-only bind mount in a mount namespace of its own; else the folder's write bits go.
bool MakeReadOnly(const fs::path& folder) {
    if (::geteuid() != 0) return ::chmod(folder.c_str(), 0555) == 0 && ::chmod((folder / "settings.db").c_str(), 0444) == 0;
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// A full disk for this process alone: a small memory file system of its own over the folder, with
// an earlier run's store on it and the rest of its space taken.
bool MakeDiskFull(const fs::path& folder) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0)
        return false;
    if (!SettingsStore::Open(folder)) return false;
    SettingsStore::SetInt("coins", 1234);
    const bool saved = SettingsStore::Save();
    SettingsStore::Close();
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string block(512, 'x');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
    return saved && fd >= 0;
}

bool NothingMovedAside(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find("unreadable") != std::string::npos) return false;
    return true;
}

// Runs the game's use of the store in a child: 0 when it behaved, kSkipped when the case could
// not be set up here, else the number of the first broken expectation.
int InChild(const fs::path& folder, bool (*const setUp)(const fs::path&)) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (setUp && !setUp(folder)) ::_exit(kSkipped);
        const bool opened = SettingsStore::Open(folder);
        int broken = 0;
        if (opened) broken = 1;
        else if (SettingsStore::IsOpen()) broken = 2;
        else if (!SettingsStore::CanKeepChanges()) {
            SettingsStore::SetInt("coins", 99);
            if (SettingsStore::Save()) broken = 3;
            else if (SettingsStore::GetInt("coins") != 99) broken = 4;  // the run goes on in memory
            else if (SettingsStore::CanKeepChanges()) broken = 5;
            else if (!LogHas("Nothing is saved: the settings store could not be opened")) broken = 6;
            else if (!NothingMovedAside(folder)) broken = 8;
        } else {
            broken = 7;
        }
        std::fflush(nullptr);
        ::_exit(broken);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

struct UnusableCase {
    const char* name;
    bool (*inChild)(const fs::path& folder);  // set-up that must happen in the child's own namespace
    // Spoils the store in the folder; what it returns lives until the child is done.
    std::function<std::shared_ptr<void>(const fs::path& folder)> spoil;
    friend void PrintTo(const UnusableCase& c, std::ostream* os) { *os << c.name; }
};

class UnusableStore : public ::testing::TestWithParam<UnusableCase> {
protected:
    test::TempFolder folder;
};

TEST_P(UnusableStore, TellsEverySaveFailedRunsInMemoryAndKeepsTheFile) {
    SaveEarlierRun(folder.Path());
    const fs::path file = folder.Path() / "settings.db";
    // Read first: closing any descriptor of the file would drop the lock a case takes.
    const std::string before = ReadBytes(file);
    const auto guard = GetParam().spoil(folder.Path());

    const int result = InChild(folder.Path(), GetParam().inChild);
    ::chmod(folder.Path().c_str(), 0755);  // undoes the non-root read-only set-up
    if (fs::is_regular_file(file)) ::chmod(file.c_str(), 0644);
    if (result == kSkipped) GTEST_SKIP() << "the case cannot be set up here (needs a mount namespace)";
    EXPECT_EQ(result, 0) << "first broken expectation";

    // Nothing was moved aside or replaced: the earlier run's data is still where it was.
    if (fs::is_regular_file(file)) {
        EXPECT_TRUE(ReadBytes(file) == before);
    }
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        EXPECT_EQ(entry.path().filename().string().find("unreadable"), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Start, UnusableStore,
    ::testing::Values(
        UnusableCase{"locked_by_another_process", nullptr,
                     [](const fs::path& f) { return std::static_pointer_cast<void>(std::make_shared<FileLock>(f / "settings.db")); }},
        UnusableCase{"read_only_folder", MakeReadOnly, [](const fs::path&) { return std::shared_ptr<void>(); }},
        UnusableCase{"disk_full", MakeDiskFull, [](const fs::path&) { return std::shared_ptr<void>(); }},
        UnusableCase{"file_is_a_folder", nullptr,
                     [](const fs::path& f) {
                         for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm"}) fs::remove(f / name);
                         fs::create_directories(f / "settings.db" / "inside");
                         return std::shared_ptr<void>();
                     }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(UnusableStoreRecovery, ALaterSuccessfulSaveClearsTheWarning) {
    test::TempFolder folder;
    ASSERT_TRUE(SettingsStore::Open(folder.Path()));
    EXPECT_TRUE(SettingsStore::CanKeepChanges());
    // A key longer than the store takes fails its save the way a full disk does.
    SettingsStore::SetString("huge", std::string(100'000'001, 'x'));
    EXPECT_FALSE(SettingsStore::Save());
    EXPECT_FALSE(SettingsStore::CanKeepChanges());
    SettingsStore::DeleteKey("huge");
    EXPECT_TRUE(SettingsStore::Save());
    EXPECT_TRUE(SettingsStore::CanKeepChanges());
    SettingsStore::Close();
}

TEST(UnusableStoreRecovery, AnEmptyFileIsLoggedKeptAsideAndReplaced) {
    test::TempFolder folder;
    std::ofstream(folder.Path() / "settings.db").close();
    ASSERT_TRUE(SettingsStore::Open(folder.Path()));
    EXPECT_TRUE(LogHas("is empty"));
    EXPECT_TRUE(LogHas("kept it as settings.db.unreadable-"));
    SettingsStore::SetInt("k", 1);
    EXPECT_TRUE(SettingsStore::Save());
    SettingsStore::Close();
    int keptAside = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        keptAside += entry.path().filename().string().starts_with("settings.db.unreadable-") ? 1 : 0;
    EXPECT_EQ(keptAside, 1);
    EXPECT_EQ(SettingsDatabase::OpenFile(folder.Path() / "settings.db")->Find("k"), SettingsDatabase::Value(1));
}

}  // namespace
}  // namespace sa
