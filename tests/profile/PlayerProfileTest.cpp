/*
 * Checks the player's profile: levels and currencies, the default record, loading and saving,
 * pictures and owned snakes. Loaded() from the fixture gives a profile with its record in place,
 * and tests change that record through the profile or directly through CurrentPlayerData(). Record
 * changes stay in memory until SaveLocalPlayerData, which writes only for signed-in players, while
 * the login method and the selected snake are flushed as soon as they are set. The random seed,
 * the clock and the settings store are shared state, so tests set what they depend on.
 */
#include <cmath>
#include <fstream>
#include <set>

#include "ProfileFixture.h"
#include "core/Log.h"
#include "platform/json.h"
#include "profile/SnakeCatalogue.h"

namespace sa {
namespace {

using test::ProfileTest;

// Looks only at the last 50 log lines, so call it soon after the action that should have logged.
bool LoggedContaining(std::string_view text) {
    for (const auto& line : log::Recent(50))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// --- Levels -----------------------------------------------------------------------------------

struct LevelCase {
    // Total points, with the level and the fraction of the next level they must give.
    std::int32_t exp;
    std::int32_t level;
    float progress;
};

class LevelCurve : public ProfileTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelCurve, LevelAndProgressFollowTheThousandPointSteps) {
    // Writing the field is enough: level and progress are worked out from exp when they are asked
    // for.
    Loaded().CurrentPlayerData()->exp = GetParam().exp;
    EXPECT_EQ(profile.CurrentLevel(), GetParam().level);
    EXPECT_NEAR(profile.CurrentLevelProgress(), GetParam().progress, 1e-4);
    EXPECT_GE(profile.CurrentLevelProgress(), 0.0f);
    // Progress never reaches 1. At 1000 points the level becomes 1 and progress starts again at 0.
    EXPECT_LT(profile.CurrentLevelProgress(), 1.0f);
}

// The level is exp divided by 1000 without the remainder, and the remainder gives the progress.
// The largest value, 2147483647, makes level 2147483 with 647 points over, so 0.647.
INSTANTIATE_TEST_SUITE_P(Exp, LevelCurve,
                         ::testing::Values(LevelCase{0, 0, 0.0f}, LevelCase{999, 0, 0.999f}, LevelCase{1000, 1, 0.0f},
                                           LevelCase{1500, 1, 0.5f}, LevelCase{2500, 2, 0.5f},
                                           LevelCase{INT32_MAX, 2147483, 0.647f}));

// Starting points, the amount added, whether a level rise is reported and the points afterwards.
struct AddExpCase {
    std::int32_t from;
    std::int32_t amount;
    bool rose;
    std::int32_t to;
};

class AddExp : public ProfileTest, public ::testing::WithParamInterface<AddExpCase> {};

TEST_P(AddExp, ReportsALevelRiseExactlyWhenTheLevelGrew) {
    Loaded().CurrentPlayerData()->exp = GetParam().from;
    // The answer compares the level before and after, not the amount: 999 plus 1 crosses into
    // level 1, while 1000 plus 500 stays there.
    EXPECT_EQ(profile.AddExp(GetParam().amount), GetParam().rose);
    EXPECT_EQ(profile.CurrentExp(), GetParam().to);
}

// In the last row both the start and the capped total lie in level 2147483, so no rise is reported
// although points were gained.
INSTANTIATE_TEST_SUITE_P(Amounts, AddExp,
                         ::testing::Values(AddExpCase{999, 1, true, 1000}, AddExpCase{1000, 500, false, 1500},
                                           AddExpCase{1234, 0, false, 1234}, AddExpCase{0, 2500, true, 2500},
                                           AddExpCase{1000, -1, false, 999},
                                           // stops at the top of the range instead of turning negative
                                           AddExpCase{INT32_MAX - 5, 100, false, INT32_MAX}));

TEST_F(ProfileTest, AJumpOverTwoLevelsRisesOnce) {
    Loaded();
    // 2500 points pass both 1000 and 2000 but give a single true. One more point makes 2501, still
    // level 2.
    EXPECT_TRUE(profile.AddExp(2500));
    EXPECT_EQ(profile.CurrentLevel(), 2);
    EXPECT_FALSE(profile.AddExp(1));
}

TEST_F(ProfileTest, CoinsAndEggsMayGoNegativeButNeverWrap) {
    Loaded();
    profile.AddCoins(5);
    profile.AddCoins(-8);
    profile.AddEggs(-1);
    EXPECT_EQ(profile.CurrentCoins(), -3);
    EXPECT_EQ(profile.CurrentEggs(), -1);
    // From -3 this goes below the 32-bit range. Wrapping would leave 2147483645 coins, so the sum
    // must stop at the lowest value.
    profile.AddCoins(INT32_MIN);
    EXPECT_EQ(profile.CurrentCoins(), INT32_MIN);
}

TEST_F(ProfileTest, LastProgressLevelAssignmentWritesOnlyThatField) {
    Loaded();
    // A copy, because CurrentPlayerData() points at the live record that the next call changes.
    const PlayerData before = *profile.CurrentPlayerData();
    profile.SetCurrentLastProgressLevel(4);
    PlayerData expected = before;
    expected.lastProgressLevel = 4;
    EXPECT_EQ(*profile.CurrentPlayerData(), expected);
    EXPECT_EQ(profile.CurrentLastProgressLevel(), 4);
}

TEST_F(ProfileTest, TimestampIsWholeUnixSeconds) {
    Loaded();
    // The last millisecond of a second, so rounding to the nearest second would give one too many.
    WallClock::Set(test::kSomeUtcMs + 999);
    profile.SetTimestampToNow();
    EXPECT_EQ(profile.CurrentPlayerData()->lastSpinTimestamp, test::kSomeUtcMs / 1000);
}

TEST_F(ProfileTest, SignInDetailsFillTheirFields) {
    Loaded();
    profile.UpdateFacebookInfo("fb-1", "Ann", "https://pictures.example/ann");
    EXPECT_EQ(profile.CurrentPlayerData()->facebookId, "fb-1");
    EXPECT_EQ(profile.CurrentPlayerData()->displayName, "Ann");
    EXPECT_EQ(profile.CurrentPlayerData()->profilePictureUrl, "https://pictures.example/ann");
    // The later sign-in replaces the shared display name but leaves the other service's id alone.
    profile.UpdateAppleInfo("apple-9", "Bo");
    EXPECT_EQ(profile.CurrentPlayerData()->appleId, "apple-9");
    EXPECT_EQ(profile.CurrentPlayerData()->displayName, "Bo");
    EXPECT_EQ(profile.CurrentPlayerData()->facebookId, "fb-1");
}

// --- The default record -------------------------------------------------------------------------

TEST_F(ProfileTest, DefaultRecordOwnsOnlyTheFirstSnakeAndHasZeroes) {
    const PlayerData d = PlayerData::DefaultPlayerData();
    EXPECT_EQ(d.facebookId, "");
    EXPECT_EQ(d.appleId, "");
    EXPECT_EQ(d.profilePictureUrl, "");
    EXPECT_EQ(d.exp + d.lastProgressLevel + d.coins + d.eggs + d.lastSpinTimestamp, 0);
    EXPECT_EQ(d.snakesAcquiredDictionary, (std::map<std::string, bool>{{"armourd", true}}));
    EXPECT_TRUE(d.displayName.starts_with("Guest-"));
}

// The guest number is drawn from below the clock's current millisecond within the second. At 0
// only 000 is left, whatever the seed.
TEST_F(ProfileTest, AtMillisecondZeroTheNameEndsIn000) {
    for (int seed = 0; seed < 20; ++seed) {
        Random::InitState(seed);
        WallClock::Set(test::kSomeUtcMs);
        EXPECT_EQ(PlayerData::DefaultPlayerData().displayName, "Guest-000");
    }
}

// At millisecond 999 the number runs from 0 to 998, and at 7 from 0 to 6. It is padded to three
// digits, so the name is 9 characters long.
TEST_F(ProfileTest, GuestNumberStaysBelowTheMillisecondAndHasThreeDigits) {
    std::set<int> seen;
    for (int seed = 0; seed < 400; ++seed) {
        Random::InitState(seed);
        WallClock::Set(test::kSomeUtcMs + 999);
        const std::string name = PlayerData::DefaultPlayerData().displayName;
        ASSERT_EQ(name.size(), 9u) << name;
        // Skips the six characters of "Guest-".
        const int number = std::stoi(name.substr(6));
        ASSERT_LE(number, 998) << name;
        seen.insert(number);
    }
    EXPECT_GT(*seen.rbegin(), 900);  // the whole range is used
    for (int seed = 0; seed < 50; ++seed) {
        Random::InitState(seed);
        WallClock::Set(test::kSomeUtcMs + 7);
        const std::string name = PlayerData::DefaultPlayerData().displayName;
        // Comparing as text works here because the padding makes text order the same as number
        // order.
        EXPECT_TRUE(name >= "Guest-000" && name <= "Guest-006") << name;
    }
}

// Nothing in the test moves the clock between the two calls, so setting the seed again is enough
// to repeat the name.
TEST_F(ProfileTest, SameSeedAndClockGiveTheSameName) {
    Random::InitState(42);
    const std::string first = PlayerData::DefaultPlayerData().displayName;
    Random::InitState(42);
    EXPECT_EQ(PlayerData::DefaultPlayerData().displayName, first);
}

// --- Loading ---------------------------------------------------------------------------------------

TEST_F(ProfileTest, NoStoredRecordGivesTheDefaultWithoutAnError) {
    Loaded();
    ASSERT_NE(profile.CurrentPlayerData(), nullptr);
    EXPECT_TRUE(profile.CurrentPlayerData()->displayName.starts_with("Guest-"));
    // A missing record is not an unreadable one, so no text is set aside.
    EXPECT_FALSE(SettingsStore::HasKey(PlayerProfile::kUnreadablePlayerDataKey));
}

TEST_F(ProfileTest, StoredRecordLoadsByNameInAnyOrderIgnoringExtraMembers) {
    SettingsStore::SetString("player_data",
                             R"({"coins":12,"legacyField":{"a":1},"displayName":"Kim","exp":3100,)"
                             R"("snakesAcquiredDictionary":{"armourd":true,"lava":true}})");
    Loaded();
    EXPECT_EQ(profile.CurrentPlayerData()->displayName, "Kim");
    EXPECT_EQ(profile.CurrentCoins(), 12);
    // 3100 points are three full thousands.
    EXPECT_EQ(profile.CurrentLevel(), 3);
    EXPECT_TRUE(profile.IsSnakeAcquired("lava"));
    EXPECT_FALSE(SettingsStore::HasKey(PlayerProfile::kUnreadablePlayerDataKey));

    // Saving needs a signed-in player. Without this the old text would stay, and the check for the
    // dropped member would fail.
    PlayerProfile::SetLoginMethod(LoginMethod::FACEBOOK);
    ASSERT_TRUE(profile.SaveLocalPlayerData());
    // Members the record does not know are skipped on loading, so the next save drops them.
    EXPECT_EQ(StoredText("player_data").find("legacyField"), std::string::npos);
}

struct UnreadableCase {
    const char* name;
    const char* text;
    // GoogleTest finds this through the argument's type and prints the case name in place of the
    // struct's raw bytes.
    friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
};

class UnreadableRecord : public ProfileTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableRecord, LoadsTheDefaultAndKeepsTheTextThroughTheNextSave) {
    SettingsStore::SetString("player_data", GetParam().text);
    ASSERT_TRUE(SettingsStore::Save());
    Loaded();
    EXPECT_TRUE(profile.CurrentPlayerData()->displayName.starts_with("Guest-"));
    // One bad member rejects the whole record. In "text_coins" the name "Kim" is readable, yet the
    // player still becomes a guest with 0 coins.
    EXPECT_EQ(profile.CurrentCoins(), 0);
    EXPECT_TRUE(LoggedContaining("!!! LoadLocalPlayerData ERROR !!!"));
    // Loading itself puts the text under the second key, before any save can overwrite
    // player_data.
    EXPECT_EQ(StoredText(PlayerProfile::kUnreadablePlayerDataKey), GetParam().text);

    PlayerProfile::SetLoginMethod(LoginMethod::APPLE);
    // This save replaces the unreadable text in player_data with the new record, so the copy under
    // the second key is the only one left.
    ASSERT_TRUE(profile.SaveLocalPlayerData());
    EXPECT_EQ(StoredText(PlayerProfile::kUnreadablePlayerDataKey), GetParam().text);
    EXPECT_TRUE(JsonUtility::FromJson<PlayerData>(StoredText("player_data")));
}

// The rows cover text cut short, members of the wrong kind, and valid JSON that is not an object,
// such as a list or null.
INSTANTIATE_TEST_SUITE_P(
    Texts, UnreadableRecord,
    ::testing::Values(UnreadableCase{"broken", R"({"displayName":"Kim","coins":)"},
                      UnreadableCase{"text_coins", R"({"displayName":"Kim","coins":"many"})"},
                      UnreadableCase{"fraction_exp", R"({"exp":10.5})"},
                      UnreadableCase{"number_name", R"({"displayName":7})"},
                      UnreadableCase{"list_of_snakes", R"({"snakesAcquiredDictionary":["armourd"]})"},
                      UnreadableCase{"snake_as_number", R"({"snakesAcquiredDictionary":{"lava":1}})"},
                      UnreadableCase{"array", "[1,2]"}, UnreadableCase{"null", "null"},
                      UnreadableCase{"not_json", "player"}),
    [](const auto& p) { return std::string(p.param.name); });

// --- Saving ----------------------------------------------------------------------------------------

struct SaveCase {
    const char* name;
    // A plain number, not a LoginMethod, so that a row can store a value such as 9 that the
    // profile does not know.
    std::int32_t login;
    bool writes;
    friend void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }
};

class SaveByLogin : public ProfileTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveByLogin, OnlySignedInPlayersReachTheDevice) {
    // An earlier record without coins. If the save is refused, this is what must still be stored,
    // and it reads back with 0 coins.
    SettingsStore::SetString("player_data", R"({"displayName":"Old"})");
    SettingsStore::SetInt("login_method", GetParam().login);
    ASSERT_TRUE(SettingsStore::Save());
    // The record loads for every login value. Only the save depends on it.
    Loaded();
    profile.AddCoins(50);

    EXPECT_EQ(profile.SaveLocalPlayerData(), GetParam().writes);
    const auto stored = JsonUtility::FromJson<PlayerData>(StoredText("player_data"));
    ASSERT_TRUE(stored);
    // Checks the stored record as well as the return value, so a save that reports false but
    // writes anyway is caught.
    EXPECT_EQ(stored->coins, GetParam().writes ? 50 : 0);
}

INSTANTIATE_TEST_SUITE_P(Logins, SaveByLogin,
                         ::testing::Values(SaveCase{"not_logged_in", 0, false}, SaveCase{"guest", 1, false},
                                           SaveCase{"facebook", 2, true}, SaveCase{"apple", 3, true},
                                           SaveCase{"unknown_value", 9, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Loaded() is left out on purpose: the player is signed in, so only the missing record can stop
// the save.
TEST_F(ProfileTest, NoLiveRecordSavesNothing) {
    PlayerProfile::SetLoginMethod(LoginMethod::FACEBOOK);
    EXPECT_FALSE(profile.SaveLocalPlayerData());
    EXPECT_FALSE(OnDevice("player_data"));
}

TEST_F(ProfileTest, FacebookSaveWritesOneCompactLineInFieldOrder) {
    PlayerProfile::SetLoginMethod(LoginMethod::FACEBOOK);
    Loaded();
    profile.UpdateFacebookInfo("fb-1", "Ann", "https://p/ann");
    profile.AddExp(1200);
    profile.SetCurrentLastProgressLevel(1);
    profile.AddCoins(30);
    profile.AddEggs(2);
    // Acquired in the order sword, astral, but written as armourd, astral, sword, because the map
    // keeps its keys sorted.
    profile.AcquireSnake("sword");
    profile.AcquireSnake("astral");
    ASSERT_TRUE(profile.SaveLocalPlayerData());

    // Empty texts and zeros are written too, so the stored text always has the full set of fields.
    EXPECT_EQ(StoredText("player_data"),
              R"({"facebookId":"fb-1","appleId":"","displayName":"Ann","profilePictureUrl":"https://p/ann",)"
              R"("exp":1200,"lastProgressLevel":1,"coins":30,"eggs":2,)"
              R"("snakesAcquiredDictionary":{"armourd":true,"astral":true,"sword":true},"lastSpinTimestamp":0})");
}

TEST_F(ProfileTest, LoginMethodIsWrittenAndFlushedAtOnce) {
    EXPECT_EQ(PlayerProfile::CurrentLoginMethod(), LoginMethod::NOT_LOGGED_IN);
    PlayerProfile::SetLoginMethod(LoginMethod::APPLE);
    EXPECT_EQ(PlayerProfile::CurrentLoginMethod(), LoginMethod::APPLE);
    // APPLE is stored as the number 3. No Save call was needed to get it onto the device.
    EXPECT_EQ(OnDevice("login_method"), SettingsDatabase::Value(3));
}

TEST_F(ProfileTest, ChangesWithoutASaveStayInMemory) {
    PlayerProfile::SetLoginMethod(LoginMethod::FACEBOOK);
    Loaded();
    ASSERT_TRUE(profile.SaveLocalPlayerData());
    const std::string before = StoredText("player_data");
    // The signed-in player could save, so the unchanged text shows that changing coins or snakes
    // does not save by itself.
    profile.AddCoins(10);
    profile.AcquireSnake("lava");
    EXPECT_EQ(StoredText("player_data"), before);
}

TEST_F(ProfileTest, SetLocalPlayerDataReplacesTheRecordWholesale) {
    Loaded();
    profile.AddCoins(99);
    PlayerData fresh = PlayerData::DefaultPlayerData();
    fresh.displayName = "New";
    profile.SetLocalPlayerData(fresh);
    // The whole record is compared, so the 99 coins added earlier must be gone.
    EXPECT_EQ(*profile.CurrentPlayerData(), fresh);
}

// --- Pictures --------------------------------------------------------------------------------------

std::shared_ptr<Texture2D> Checker(int w, int h) {
    // Neighbouring pixels always differ, so a picture that is shifted or has its colours swapped
    // does not compare equal.
    auto t = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y, (x + y) % 2 ? Color32{255, 0, 0, 255} : Color32{0, 0, 255, 255});
    return t;
}

TEST_F(ProfileTest, DefaultAvatarIsARoundFigureOnADisc) {
    Loaded();
    const auto avatar = profile.DefaultAvatarPicture();
    ASSERT_TRUE(avatar);
    EXPECT_GE(avatar->Width(), 130);
    EXPECT_GE(avatar->Height(), 130);
    // Sample points scale with the size. At 130 pixels the head is read at (65, 49) and the disc
    // at (16, 65).
    const int s = avatar->Width();
    EXPECT_EQ(avatar->GetPixel(0, 0).a, 0);                 // round: corners are clear
    EXPECT_EQ(avatar->GetPixel(s / 2, s * 38 / 100).a, 255);  // the head
    const Color32 head = avatar->GetPixel(s / 2, s * 38 / 100);
    const Color32 disc = avatar->GetPixel(s / 8, s / 2);
    EXPECT_EQ(disc.a, 255);
    EXPECT_GT(head.r, 200);  // a light figure...
    EXPECT_LT(disc.r, 120);  // ...on a coloured disc
    EXPECT_GT(disc.b, 150);
}

TEST_F(ProfileTest, SignedInPlayerSeesTheirPictureAndSignedOutSeesTheDefault) {
    PlayerProfile::SetLoginMethod(LoginMethod::FACEBOOK);
    Loaded();
    // Width and height differ, so mixing them up would show after reloading.
    profile.SetLocalProfilePicture(Checker(40, 30));
    ASSERT_TRUE(std::filesystem::exists(folder.Path() / "Save" / "player_avatar.png"));

    // A second profile on the same folder stands in for a restart. It shares no memory with the
    // first, so its picture must come from the file.
    PlayerProfile restarted{folder.Path().string()};
    restarted.LoadOrCreateLocalPlayerData();
    restarted.LoadLocalProfilePicture();
    restarted.LoadDefaultAvatarPicture();
    const auto shown = restarted.CurrentProfilePicture();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Width(), 40);
    // PNG loses nothing, so the pixels must match exactly.
    EXPECT_EQ(shown->Pixels(), Checker(40, 30)->Pixels());

    // The choice is made from the login method each time the picture is asked for. Signing out
    // hides the loaded picture without deleting its file, and a guest gets the default too.
    PlayerProfile::SetLoginMethod(LoginMethod::NOT_LOGGED_IN);
    EXPECT_EQ(restarted.CurrentProfilePicture(), restarted.DefaultAvatarPicture());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Save" / "player_avatar.png"));
    PlayerProfile::SetLoginMethod(LoginMethod::GUEST);
    EXPECT_EQ(restarted.CurrentProfilePicture(), restarted.DefaultAvatarPicture());
}

TEST_F(ProfileTest, NoPictureFileShowsTheDefaultAvatar) {
    PlayerProfile::SetLoginMethod(LoginMethod::APPLE);
    Loaded();
    // Signed in but without a file: the player's own picture is null, and the default stands in
    // only in CurrentProfilePicture.
    EXPECT_EQ(profile.ProfilePicture(), nullptr);
    EXPECT_EQ(profile.CurrentProfilePicture(), profile.DefaultAvatarPicture());
}

TEST_F(ProfileTest, UndecodablePictureFileIsLoggedAndTheDefaultShown) {
    PlayerProfile::SetLoginMethod(LoginMethod::FACEBOOK);
    // Opening the file for writing does not create its folder, so the folder must exist first.
    std::filesystem::create_directories(folder.Path() / "Save");
    // Starts with the PNG signature and then breaks off, so only real decoding can reject it. The
    // temporary stream closes at the end of the statement, before the profile reads the file.
    std::ofstream(folder.Path() / "Save" / "player_avatar.png", std::ios::binary) << "\x89PNG\r\n\x1a\n broken";
    Loaded();
    EXPECT_TRUE(LoggedContaining("!!! LoadLocalProfilePicture ERROR !!!"));
    EXPECT_EQ(profile.ProfilePicture(), nullptr);
    EXPECT_EQ(profile.CurrentProfilePicture(), profile.DefaultAvatarPicture());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Save" / "player_avatar.png"));  // left for recovery
}

TEST_F(ProfileTest, EmptyOrDestroyedPicturesAreIgnored) {
    PlayerProfile::SetLoginMethod(LoginMethod::FACEBOOK);
    Loaded();
    profile.SetLocalProfilePicture(nullptr);
    // A texture without pixels counts as no picture. Neither call may even create the Save folder.
    profile.SetLocalProfilePicture(std::make_shared<Texture2D>());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Save"));

    auto picture = Checker(2, 2);
    profile.SetLocalProfilePicture(picture);
    EXPECT_EQ(profile.CurrentProfilePicture(), picture);
    // The profile still holds a pointer to this texture, and it is not null. A null check alone
    // would keep showing a destroyed picture.
    picture->Destroy();
    EXPECT_EQ(profile.CurrentProfilePicture(), profile.DefaultAvatarPicture());
}

TEST_F(ProfileTest, PicturePathJoinsFolderAndSuffixAsText) {
    PlayerProfile p{"/data/folder"};
    EXPECT_EQ(p.ProfilePicturePath(), "/data/folder/Save/player_avatar.png");
}

// --- Snakes ------------------------------------------------------------------------------------------

TEST_F(ProfileTest, NewPlayerOwnsOnlyTheFirstSnake) {
    Loaded();
    EXPECT_EQ(profile.GetAcquiredSnakes(), std::vector<std::string>{"armourd"});
    EXPECT_EQ(PlayerProfile::CurrentSelectedSnake(), "armourd");
    // With nothing selected yet, the selection falls back to the first snake, at index 0.
    EXPECT_EQ(PlayerProfile::GetSelectedSnakeIndex(), 0);
}

TEST_F(ProfileTest, OwnedListFollowsCatalogueOrderAndAlwaysStartsWithTheFirstSnake) {
    Loaded();
    profile.AcquireSnake("sword");
    profile.AcquireSnake("astral");
    // Even with its entry gone from the map, the first snake is still listed, and listed first.
    profile.CurrentPlayerData()->snakesAcquiredDictionary.erase("armourd");
    EXPECT_EQ(profile.GetAcquiredSnakes(), (std::vector<std::string>{"armourd", "astral", "sword"}));
    // Warrior has index 24 in the catalogue, so it goes between astral at 1 and sword at 29
    // although it was acquired last.
    profile.AcquireSnake("warrior");
    EXPECT_EQ(profile.GetAcquiredSnakes(), (std::vector<std::string>{"armourd", "astral", "warrior", "sword"}));
}

TEST_F(ProfileTest, AMapEntrySetToFalseIsNotOwned) {
    Loaded();
    profile.CurrentPlayerData()->snakesAcquiredDictionary["lava"] = false;
    EXPECT_FALSE(profile.IsSnakeAcquired("lava"));
    // "pizza" has no entry at all, which counts the same as an entry set to false.
    EXPECT_FALSE(profile.IsSnakeAcquired("pizza"));
    EXPECT_EQ(profile.GetAcquiredSnakes(), std::vector<std::string>{"armourd"});
    // The entry already exists as false, so acquiring must overwrite it. An insert that leaves
    // existing keys alone would change nothing.
    profile.AcquireSnake("lava");
    EXPECT_TRUE(profile.IsSnakeAcquired("lava"));
}

// An id to select and the catalogue index it must give.
struct SelectionCase {
    const char* id;
    int index;
};

class SelectedIndex : public ProfileTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectedIndex, IsTheCatalogueIndexOrZero) {
    PlayerProfile::SetSelectedSnake(GetParam().id);
    // The id is kept exactly as given even when the catalogue does not know it. Only the index
    // falls back to 0, so an index of 0 does not prove that the first snake was chosen.
    EXPECT_EQ(PlayerProfile::CurrentSelectedSnake(), GetParam().id);
    EXPECT_EQ(PlayerProfile::GetSelectedSnakeIndex(), GetParam().index);
    EXPECT_EQ(OnDevice("selected_snake"), SettingsDatabase::Value(std::string(GetParam().id)));  // flushed
}

// "Sword" gives 0 while "sword" gives 29: ids are compared with upper and lower case kept apart.
INSTANTIATE_TEST_SUITE_P(Ids, SelectedIndex,
                         ::testing::Values(SelectionCase{"armourd", 0}, SelectionCase{"astral", 1},
                                           SelectionCase{"lava", 6}, SelectionCase{"warrior", 24},
                                           SelectionCase{"sword", 29}, SelectionCase{"", 0},
                                           SelectionCase{"Sword", 0}, SelectionCase{"unknown", 0}));

TEST(SnakeCatalogue, ThirtyDistinctIdsWithTheFixedEnds) {
    // A set drops duplicates, so its size shows that no id occurs twice.
    std::set<std::string_view> ids(SnakeCatalogue::kIds.begin(), SnakeCatalogue::kIds.end());
    EXPECT_EQ(ids.size(), 30u);
    EXPECT_EQ(SnakeCatalogue::IdAt(0), "armourd");
    EXPECT_EQ(SnakeCatalogue::IdAt(10), "skeleton");
    EXPECT_EQ(SnakeCatalogue::IdAt(20), "origami");
    EXPECT_EQ(SnakeCatalogue::IdAt(29), "sword");
    // One past the end gives an empty id.
    EXPECT_EQ(SnakeCatalogue::IdAt(30), "");
    // IndexOf must undo IdAt for each position, as the stored selection is an id while callers ask
    // for an index.
    for (int i = 0; i < SnakeCatalogue::kCount; ++i) EXPECT_EQ(SnakeCatalogue::IndexOf(SnakeCatalogue::IdAt(i)), i);
}

}  // namespace
}  // namespace sa
