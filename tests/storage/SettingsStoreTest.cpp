/*
 * Checks that settings written in one session are there in the next, and that a locked, damaged or
 * unreachable file never stops the game from having a usable store. The first part works on
 * SettingsDatabase directly, often opening the same file a second time to see what has really
 * reached the disk. The last part goes through the static SettingsStore, which adds typed
 * defaults, saving on close and a fallback to memory. Throughout, writes are visible to the writer
 * at once but reach the file only with Save.
 */
#include <sqlite3.h>

#include <climits>
#include <fstream>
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

// Reads in binary mode, so the kept copy of a damaged file can be compared byte for byte.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Each call to Open makes a separate connection to the same file, which is how a test sees the
// store as a second reader would. The temporary folder belongs to the fixture, so no test finds
// another one's file.
class SettingsDatabaseTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    fs::path File() const { return folder.Path() / "settings.db"; }
    std::unique_ptr<SettingsDatabase> Open() { return SettingsDatabase::OpenFile(File()); }
};

TEST_F(SettingsDatabaseTest, WritesArePendingUntilSave) {
    auto db = Open();
    ASSERT_TRUE(db);
    db->Set("coins", 5);
    EXPECT_EQ(db->Find("coins"), SettingsDatabase::Value(5));  // the writer sees its own write at once

    // Another reader of the file (the same player after a crash) does not see it yet.
    EXPECT_FALSE(Open()->Find("coins"));

    ASSERT_TRUE(db->Save());
    EXPECT_FALSE(db->HasPending());
    // The second connection finds the value while the first is still open, so it was Save that put
    // it in the file and not the closing of the store.
    EXPECT_EQ(Open()->Find("coins"), SettingsDatabase::Value(5));
}

TEST_F(SettingsDatabaseTest, ClosingWithoutSaveDropsPendingWrites) {
    {
        // The inner block destroys the store at its end, with an overwrite, a new key and a delete
        // still waiting. All three must vanish, so "a" comes back as 1, neither 2 nor missing.
        auto db = Open();
        db->Set("a", 1);
        ASSERT_TRUE(db->Save());
        db->Set("a", 2);
        db->Set("b", std::string("lost"));
        db->Delete("a");
    }
    auto reopened = Open();
    EXPECT_EQ(reopened->Find("a"), SettingsDatabase::Value(1));
    EXPECT_FALSE(reopened->Find("b"));
}

struct RoundTripCase {
    const char* name;
    std::string key;
    SettingsDatabase::Value value;
    friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }
};

// Joins the file fixture with a parameter, so each value is written to a new file of its own.
class SettingsRoundTrip : public SettingsDatabaseTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(SettingsRoundTrip, ValueSurvivesReopenExactly) {
    const auto& c = GetParam();
    {
        auto db = Open();
        db->Set(c.key, c.value);
        ASSERT_TRUE(db->Save());
    }
    const auto read = Open()->Find(c.key);
    ASSERT_TRUE(read);
    // The index is the kind held by the variant. Checking it separately makes a failure say
    // whether the kind changed, such as a float read back as text, or only the value.
    EXPECT_EQ(read->index(), c.value.index());
    EXPECT_EQ(*read, c.value);
}

// The cases sit where storage tends to lose something: both ends of the integer range, a float too
// small for normal precision, an empty text that must not become a missing one, and quotes that
// would end an SQL string if keys or values were pasted into the statement. The text with a zero
// byte needs its explicit length of 3, or it would stop at "a".
INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingsRoundTrip,
    ::testing::Values(
        RoundTripCase{"int_max", "n", INT32_MAX}, RoundTripCase{"int_min", "n", INT32_MIN},
        RoundTripCase{"int_zero", "n", 0}, RoundTripCase{"float_tenth", "f", 0.1f},
        RoundTripCase{"float_negative", "f", -12345.678f}, RoundTripCase{"float_tiny", "f", 1e-38f},
        RoundTripCase{"text_empty", "s", std::string()},
        RoundTripCase{"text_unicode", "s", std::string("Zo\xc3\xab \xf0\x9f\x90\x8d")},
        RoundTripCase{"text_with_nul", "s", std::string("a\0b", 3)},
        RoundTripCase{"text_json", "player_data", std::string(R"({"facebookId":"1","coins":3})")},
        RoundTripCase{"sql_in_key_and_value", "k'); DROP TABLE settings; --",
                      std::string("'); DELETE FROM settings; --")},
        RoundTripCase{"text_long", "s", std::string(100000, 'x')}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsDatabaseTest, OverwritingChangesKind) {
    auto db = Open();
    db->Set("k", 3);
    ASSERT_TRUE(db->Save());
    // The key already has a row holding a number, so the save must replace both value and kind and
    // leave a single entry.
    db->Set("k", std::string("three"));
    ASSERT_TRUE(db->Save());
    EXPECT_EQ(Open()->Find("k"), SettingsDatabase::Value(std::string("three")));
}

TEST_F(SettingsDatabaseTest, DeleteAndDeleteAllArePendingToo) {
    auto db = Open();
    db->Set("keep", 1);
    db->Set("drop", 2);
    ASSERT_TRUE(db->Save());

    db->Delete("drop");
    EXPECT_FALSE(db->Find("drop"));
    // The writer no longer sees the key, but the file still has it, so a delete is held back just
    // like a write.
    EXPECT_TRUE(Open()->Find("drop"));
    ASSERT_TRUE(db->Save());
    EXPECT_FALSE(Open()->Find("drop"));

    db->DeleteAll();
    db->Set("after", 7);  // a write after DeleteAll in the same batch survives it
    EXPECT_FALSE(db->Find("keep"));
    EXPECT_TRUE(Open()->Find("keep"));
    // The batch has to keep its order. Clearing first and writing second leaves only "after"; the
    // other way round would lose the new value along with the old ones.
    ASSERT_TRUE(db->Save());
    auto reopened = Open();
    EXPECT_FALSE(reopened->Find("keep"));
    EXPECT_EQ(reopened->Find("after"), SettingsDatabase::Value(7));
}

TEST_F(SettingsDatabaseTest, FailedSaveKeepsWritesPendingAndReportsFalse) {
    auto db = SettingsDatabase::OpenFile(File(), 20ms);
    ASSERT_TRUE(db);
    db->Set("coins", 1);
    ASSERT_TRUE(db->Save());

    // Another process holds the file for writing.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // An exclusive transaction on a second connection keeps other connections from writing until
    // it ends, so the next save meets a real lock rather than a simulated error.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    db->Set("coins", 2);
    EXPECT_FALSE(db->Save());
    EXPECT_TRUE(db->HasPending());
    // After the failed save the writer still reads its own value 2, not the 1 in the file, so the
    // game can go on and try again later.
    EXPECT_EQ(db->Find("coins"), SettingsDatabase::Value(2));

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Nothing is set again before this call: the write kept from the failed attempt is what gets
    // saved now that the lock is gone.
    EXPECT_TRUE(db->Save());
    EXPECT_EQ(Open()->Find("coins"), SettingsDatabase::Value(2));
}

// Damage that leaves a file we cannot read: each must be kept aside and replaced by a fresh store.
struct DamageCase {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture anything and get the file's
    // path as their argument.
    void (*damage)(const fs::path& file);
    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

class SettingsDamage : public SettingsDatabaseTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SettingsDamage, UnreadableFileIsKeptAsideAndAFreshStoreOpens) {
    {
        auto db = Open();
        // 400 values of 200 characters come to 80000 characters, which spread over many database
        // pages, so damage beyond the first page hits stored data.
        for (int i = 0; i < 400; ++i) db->Set("key" + std::to_string(i), std::string(200, 'v'));
        ASSERT_TRUE(db->Save());
    }
    // SQLite may keep recent changes in these side files. They are removed after the store has
    // closed, so they cannot take part when the damaged main file is opened.
    fs::remove(File().string() + "-wal");
    fs::remove(File().string() + "-shm");
    GetParam().damage(File());
    // The bytes are read before the next open, since opening moves the file away and puts a new
    // one in its place.
    const std::string damaged = ReadBytes(File());

    auto db = Open();
    ASSERT_TRUE(db);
    EXPECT_FALSE(db->Find("key1"));
    db->Set("fresh", 1);
    ASSERT_TRUE(db->Save());
    EXPECT_EQ(Open()->Find("fresh"), SettingsDatabase::Value(1));

    int keptAside = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        const std::string name = entry.path().filename().string();
        // The side files may be moved along with the main one. They are left out so that the count
        // below means one kept database, not one file.
        if (name.starts_with("settings.db.unreadable-") && !name.ends_with("-wal") && !name.ends_with("-shm")) {
            ++keptAside;
            // The comparison is wrapped in EXPECT_TRUE so that a mismatch prints this short
            // message and not the two whole files.
            EXPECT_TRUE(ReadBytes(entry.path()) == damaged) << "the kept file differs from the damaged one";
        }
    }
    EXPECT_EQ(keptAside, 1);
    const auto lines = log::Recent(20);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("kept it as settings.db.unreadable-") != std::string::npos; }));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, SettingsDamage,
    ::testing::Values(
        DamageCase{"not_a_database", [](const fs::path& f) { WriteBytes(f, std::string(5000, 'G')); }},
        DamageCase{"pages_overwritten",
                   [](const fs::path& f) {
                       std::string bytes = ReadBytes(f);
                       // The first 4096 bytes stay intact, so the file still has a valid SQLite
                       // header. The damage has to be found by looking further than the start of
                       // the file.
                       for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = '\x5a';
                       WriteBytes(f, bytes);
                   }},
        DamageCase{"truncated_header", [](const fs::path& f) { WriteBytes(f, ReadBytes(f).substr(0, 60)); }},
        DamageCase{"foreign_table",
                   [](const fs::path& f) {
                       // This leaves a healthy database whose settings table has the wrong
                       // columns. SQLite opens it without complaint, so the store has to check the
                       // table itself before it accepts the file.
                       fs::remove(f);
                       sqlite3* db = nullptr;
                       sqlite3_open(f.c_str(), &db);
                       sqlite3_exec(db, "CREATE TABLE settings(x)", nullptr, nullptr, nullptr);
                       sqlite3_close(db);
                   }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsDatabaseTest, NoUsableFileGivesNone) {
    // A plain file cannot hold other files, so no database can be created below it. Nothing can be
    // set aside and replaced either, which is why the answer is null and not a fresh store.
    WriteBytes(folder.Path() / "blocker", "a file where the folder should be");
    EXPECT_EQ(SettingsDatabase::OpenFile(folder.Path() / "blocker" / "settings.db"), nullptr);
}

TEST(SettingsDatabaseMemory, BehavesLikeAStoreWithoutAFile) {
    auto db = SettingsDatabase::OpenInMemory();
    db->Set("k", 1.5f);
    EXPECT_TRUE(db->HasPending());
    // Here a save succeeds with no file behind it. A caller that needs to know whether anything
    // was really kept must look elsewhere, as the static store does in the last test.
    EXPECT_TRUE(db->Save());
    EXPECT_EQ(db->Find("k"), SettingsDatabase::Value(1.5f));
    EXPECT_TRUE(db->File().empty());
}

// The static facade the game calls.
class SettingsStoreTest : public ::testing::Test {
protected:
    // The assertion stops a test whose folder could not be opened; otherwise it would run on the
    // memory fallback and prove nothing about the file.
    void SetUp() override { ASSERT_TRUE(SettingsStore::Open(folder.Path())); }
    void TearDown() override { SettingsStore::Close(); }
    test::TempFolder folder;
};

TEST_F(SettingsStoreTest, TypedGetsGiveTheDefaultForMissingOrOtherKinds) {
    SettingsStore::SetInt("login_method", 2);
    SettingsStore::SetFloat("AudioGame", 0.5f);
    SettingsStore::SetString("selected_snake", "lava");

    EXPECT_EQ(SettingsStore::GetInt("login_method"), 2);
    EXPECT_FLOAT_EQ(SettingsStore::GetFloat("AudioGame", 1.0f), 0.5f);
    EXPECT_EQ(SettingsStore::GetString("selected_snake", "armourd"), "lava");

    EXPECT_EQ(SettingsStore::GetInt("missing", -4), -4);
    EXPECT_EQ(SettingsStore::GetString("missing", "armourd"), "armourd");
    // The key exists but holds text, so asking for a number gives the default 9 instead of a
    // conversion or an error. The two lines below do the same for a stored number asked for as
    // text and as a float.
    EXPECT_EQ(SettingsStore::GetInt("selected_snake", 9), 9);
    EXPECT_EQ(SettingsStore::GetString("login_method", "x"), "x");
    EXPECT_FLOAT_EQ(SettingsStore::GetFloat("login_method", 1.0f), 1.0f);
    EXPECT_TRUE(SettingsStore::HasKey("login_method"));
    EXPECT_FALSE(SettingsStore::HasKey("missing"));
}

TEST_F(SettingsStoreTest, SaveMakesWritesDurableAndCloseSavesTheRest) {
    SettingsStore::SetInt("a", 1);
    ASSERT_TRUE(SettingsStore::Save());
    // A separate connection to the store's own file bypasses the static store's pending writes, so
    // it shows only what was saved.
    EXPECT_EQ(SettingsDatabase::OpenFile(SettingsStore::File())->Find("a"), SettingsDatabase::Value(1));

    SettingsStore::SetInt("b", 2);
    EXPECT_FALSE(SettingsDatabase::OpenFile(SettingsStore::File())->Find("b"));
    // Unlike a SettingsDatabase that is simply destroyed, closing the static store saves what is
    // pending, so "b" is found after the reopening below.
    SettingsStore::Close();
    EXPECT_FALSE(SettingsStore::IsOpen());
    EXPECT_FALSE(SettingsStore::HasKey("a"));  // closed: an empty in-memory store

    ASSERT_TRUE(SettingsStore::Open(folder.Path()));
    EXPECT_EQ(SettingsStore::GetInt("a"), 1);
    EXPECT_EQ(SettingsStore::GetInt("b"), 2);
}

TEST_F(SettingsStoreTest, UnopenableFolderFallsBackToMemory) {
    WriteBytes(folder.Path() / "blocker", "x");
    // SetUp had already opened a good store, so this also shows that a failed Open does not leave
    // the earlier file in use.
    EXPECT_FALSE(SettingsStore::Open(folder.Path() / "blocker"));
    EXPECT_FALSE(SettingsStore::IsOpen());
    SettingsStore::SetInt("k", 3);
    // The value stays readable for the session, but Save answers false and CanKeepChanges agrees,
    // so a caller can tell the player that changes will be lost on exit.
    EXPECT_FALSE(SettingsStore::Save()) << "nothing reached the device";
    EXPECT_FALSE(SettingsStore::CanKeepChanges());
    EXPECT_EQ(SettingsStore::GetInt("k"), 3);
}

}  // namespace
}  // namespace sa
