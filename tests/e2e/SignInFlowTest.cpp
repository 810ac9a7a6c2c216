/*
 * Drives the real game through its log-in screens, adverts and saved record, then checks what the
 * player sees against what the profile and the settings store hold. Each test writes a ConfigFile,
 * launches a GameProcess with its Args, and alternates clicks with stepped frames or seconds,
 * because a click's effect shows only once the game has run on. The ConfigFile is declared before
 * the GameProcess so that it is destroyed after it. Login values in the checks are 0 for signed
 * out, 2 for Facebook and 3 for Apple.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "GameProcess.h"

namespace sa::test {
namespace {

// A deployment settings file in its own temporary folder: quick adverts, a Facebook profile "Alex",
// then whatever the test adds.
class ConfigFile {
public:
    // The extra text lands straight after the [sandbox.facebook] keys. A bare line such as login =
    // "fail" therefore joins that table, while text that opens with its own header starts a new
    // one. The process id and the counter keep file names apart between parallel runs and between
    // tests of one run. The stream closes when the constructor ends, so the file is complete
    // before a game reads it.
    explicit ConfigFile(const std::string& extra) {
        static int count = 0;
        _path = std::filesystem::temp_directory_path() / ("sa_e2e_config_" + std::to_string(::getpid()) + "_" + std::to_string(count++) + ".toml");
        std::ofstream out(_path);
        out << "[sandbox.orvane]\nbanner_delay_s = 0.5\nvideo_delay_s = 0.5\nrewardedVideo_delay_s = 0.5\nadvert_seconds = 2.0\n"
               "[sandbox.quillmark]\ninterstitial_delay_s = 0.5\nrewarded_delay_s = 0.5\nadvert_seconds = 2.0\n"
               "[sandbox.facebook]\nid = \"10000000000042\"\nfirst_name = \"Alex\"\n"
            << extra << "\n";
    }
    ~ConfigFile() { std::filesystem::remove(_path); }
    // The fixed start time keeps stored dates and daily offers independent of the day the test
    // runs.
    std::vector<std::string> Args() const { return {"--clock", "2026-06-01T12:00:00.000Z", "--config", _path.string()}; }

private:
    std::filesystem::path _path;
};

// Matches a part of a line, so whatever the logger puts before or after the message does not
// matter. It asks for 200 lines, so call it soon after the event it looks for.
bool LogHas(GameProcess& game, const std::string& text) {
    const auto lines = game.Log(200);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Reads the saved copy rather than the live profile. The preference is a string that itself holds
// JSON, hence the second parse; a missing or malformed record throws and fails the test.
int StoredCoins(GameProcess& game) {
    const auto record = nlohmann::json::parse(game.Pref("player_data")["value"].get<std::string>());
    return record["coins"];
}

// All three must hold: a login of 0 alone would also pass while the loading overlay still covers
// the panel.
bool SignedOutOnTheSignInPanel(GameProcess& game) {
    return game.Profile()["login"] == 0 && game.Active("MenuCanvas/FBPanel") && !game.Active("LoadingCanvas/LoadingScreen");
}

// Launches through the splash and signs in with Facebook through the log-in dialog.
void SignInWithFacebook(GameProcess& game) {
    // The dialog needs the two frames after the first click to open before CONTINUE can be
    // pressed, and the last four let the log-in finish. Nothing is checked here, so callers assert
    // the login themselves.
    game.Seconds(2.2);
    game.Click("LOG IN WITH FACEBOOK");
    game.Frames(2);
    game.Click("CONTINUE");
    game.Frames(4);
}

// Two launches share one data folder, and only the first presses any button, so the second can be
// signed in only by what the first left behind.
TEST(SignInFlow, FacebookLogInThroughTheDialogFillsAndSavesTheRecordAndSurvivesARelaunch) {
    const ConfigFile config("");
    const auto dataDir = std::filesystem::temp_directory_path() / ("sa_e2e_relaunch_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, since an old log-in would
    // keep the dialog from opening.
    std::filesystem::remove_all(dataDir);
    {
        // The inner block destroys this game before the next one is started on the same folder.
        GameProcess game(config.Args(), dataDir);
        game.Seconds(2.2);
        game.Click("LOG IN WITH FACEBOOK");
        game.Frames(2);
        EXPECT_TRUE(game.Active("LoadingCanvas/LoadingScreen")) << "the overlay stays up while the dialog is open";
        EXPECT_TRUE(game.Shows("CONTINUE"));
        game.Click("CONTINUE");
        game.Frames(4);
        const auto profile = game.Profile();
        EXPECT_EQ(profile["login"], 2);
        EXPECT_EQ(profile["record"]["displayName"], "Alex");
        EXPECT_EQ(profile["record"]["facebookId"], "10000000000042");
        EXPECT_FALSE(game.Active("MenuCanvas/FBPanel"));
        EXPECT_FALSE(game.Active("LoadingCanvas/LoadingScreen"));
        EXPECT_TRUE(game.Active("MenuCanvas/SignOutButton"));
        EXPECT_EQ(game.Pref("player_data")["exists"], true) << "a Facebook record is written to the device";
    }
    {
        // The client is still logged in: the menu comes without any log-in screen.
        GameProcess game(config.Args(), dataDir);
        game.Seconds(2.2);
        game.Frames(4);
        EXPECT_FALSE(game.Shows("CONTINUE"));
        EXPECT_EQ(game.Profile()["login"], 2);
        EXPECT_EQ(game.Profile()["record"]["displayName"], "Alex");
        EXPECT_FALSE(game.Active("MenuCanvas/FBPanel"));
        EXPECT_FALSE(game.Active("LoadingCanvas/LoadingScreen"));
    }
    std::filesystem::remove_all(dataDir);
}

// A fresh launch with each stored login method, and the ways a sign-in ends badly.
struct ArrivalCase {
    // Becomes the test's name suffix, so it may hold only letters, digits and underscores.
    const char* name;
    const char* config;
    // Written to login_method before the splash runs: 1 is a guest, 2 Facebook, 3 Apple, 0 none.
    int storedMethod;
    bool pressFacebook;
    const char* dialogButton;  // pressed when the dialog opens; empty: none
    const char* logged;        // a line the log must hold; empty: none
};

class Arrival : public ::testing::TestWithParam<ArrivalCase> {};

// Every case must reach the same end whichever way it came, so the checks are shared and only the
// path to them varies.
TEST_P(Arrival, EndsSignedOutOnTheSignInPanelWithTheOverlayDown) {
    const ArrivalCase& c = GetParam();
    const ConfigFile config(c.config);
    GameProcess game(config.Args());
    // Has to come before the 2.2 seconds are run, because the menu acts on the stored method as it
    // arrives.
    game.Ok({{"cmd", "pref.set"}, {"key", "login_method"}, {"value", c.storedMethod}});
    game.Seconds(2.2);
    game.Frames(2);
    if (c.pressFacebook) {
        game.Click("LOG IN WITH FACEBOOK");
        game.Frames(2);
    }
    if (*c.dialogButton) {
        game.Click(c.dialogButton);
        game.Frames(3);
    }
    EXPECT_TRUE(SignedOutOnTheSignInPanel(game));
    EXPECT_FALSE(game.Shows("CONTINUE")) << "no log-in dialog is left open";
    if (*c.logged) {
        EXPECT_TRUE(LogHas(game, c.logged)) << c.logged;
    }
}

// The two cases that store 2 press no Facebook button, so the game itself has to start the log-in.
// In LapsedLoginCancelled that makes CANCEL available to click; in InitialisationFails no dialog
// is expected and the log line tells the failure apart from a plain signed-out start.
INSTANTIATE_TEST_SUITE_P(Cases, Arrival, ::testing::Values(
    ArrivalCase{"NotLoggedIn", "", 0, false, "", ""},
    ArrivalCase{"Guest", "", 1, false, "", ""},
    ArrivalCase{"Apple", "", 3, false, "", ""},
    ArrivalCase{"Cancelled", "", 0, true, "CANCEL", "!!! AuthCallBack ERROR !!! User cancelled"},
    ArrivalCase{"ServiceError", "login = \"fail\"\nfail_text = \"Service down\"", 0, true, "", "!!! AuthCallBack ERROR !!! Service down"},
    ArrivalCase{"InitialisationFails", "init_fails = true", 2, false, "", "Couldn't initialize"},
    // A Facebook player whose client log-in lapsed gets the dialog; cancelling it signs out.
    ArrivalCase{"LapsedLoginCancelled", "", 2, false, "CANCEL", "!!! AuthCallBack ERROR !!! User cancelled"}),
    [](const ::testing::TestParamInfo<ArrivalCase>& p) { return std::string(p.param.name); });

// The accepting half of the LapsedLoginCancelled case: the same stored 2, but CONTINUE completes
// the log-in and takes the overlay down.
TEST(SignInFlow, ALapsedFacebookLoginOpensTheDialogWithTheOverlayUp) {
    const ConfigFile config("");
    GameProcess game(config.Args());
    game.Ok({{"cmd", "pref.set"}, {"key", "login_method"}, {"value", 2}});
    game.Seconds(2.2);
    game.Frames(3);
    EXPECT_TRUE(game.Shows("CONTINUE"));
    EXPECT_TRUE(game.Active("LoadingCanvas/LoadingScreen"));
    game.Click("CONTINUE");
    game.Frames(4);
    EXPECT_EQ(game.Profile()["login"], 2);
    EXPECT_FALSE(game.Active("LoadingCanvas/LoadingScreen"));
}

TEST(SignInFlow, AFacebookPlayerBackFromAMatchIsNotSignedInAgain) {
    const ConfigFile config("");
    GameProcess game(config.Args());
    SignInWithFacebook(game);
    // Without a completed log-in, the checks below for an absent panel and dialog would say
    // nothing about a returning player.
    ASSERT_EQ(game.Profile()["login"], 2);
    // Stored before the load, as the menu that this load brings up is the one being tested.
    game.Ok({{"cmd", "pref.set"}, {"key", "load_progress_scene"}, {"value", 1}});
    game.Ok({{"cmd", "load"}, {"scene", "MainMenu"}});
    game.Frames(2);
    EXPECT_FALSE(game.Active("LoadingCanvas/LoadingScreen"));
    EXPECT_FALSE(game.Active("MenuCanvas/FBPanel"));
    EXPECT_FALSE(game.Shows("CONTINUE"));
    EXPECT_EQ(game.Profile()["login"], 2);
}

TEST(SignInFlow, FreeCoinsPayAHundredForAFinishedVideoAndSaveThem) {
    // With "accept" the log-in completes without the dialog, so this test never clicks CONTINUE.
    const ConfigFile config("login = \"accept\"");
    GameProcess game(config.Args());
    game.Seconds(2.2);
    game.Click("LOG IN WITH FACEBOOK");
    game.Frames(4);
    ASSERT_EQ(game.Profile()["login"], 2);
    game.Seconds(1.0);  // the videos fill
    game.Click("HOME");
    game.Click("SHOP");
    game.Click("FREE COINS");
    game.Frames(2);
    EXPECT_TRUE(game.Shows("SKIP"));
    game.Click("SKIP");
    game.Frames(3);
    EXPECT_EQ(game.Profile()["record"]["coins"], 0) << "a skipped video pays nothing";
    // The next video needs 0.5 seconds to fill after the skipped one, so one second is enough. The
    // 2.5 seconds after the click then outlast the 2.0 second advert, and CLOSE can be pressed.
    game.Seconds(1.0);
    game.Click("FREE COINS");
    game.Seconds(2.5);
    game.Click("CLOSE");
    game.Frames(3);
    EXPECT_EQ(game.Profile()["record"]["coins"], 100);
    EXPECT_EQ(StoredCoins(game), 100) << "the reward is saved";
    EXPECT_EQ(game.Text("MenuCanvas/Wallet/Coins"), "100");
}

// The wheel's offer of another spin: only a finished video spins again.
struct ExtraSpinCase {
    const char* name;
    const char* advertButton;  // "SKIP" early, "CLOSE" after the countdown
    bool spinsAgain;
};

class ExtraSpin : public ::testing::TestWithParam<ExtraSpinCase> {};

// Each outcome is compared with spinsAgain, so both cases check both directions. For Skipped the
// log line must be absent, the stored time unchanged and the offer still up; for Finished all
// three are reversed.
TEST_P(ExtraSpin, SpinsAgainOnlyAfterAFinishedVideo) {
    const ExtraSpinCase& c = GetParam();
    const ConfigFile config("");
    GameProcess game(config.Args());
    game.Seconds(2.2);
    game.Click("PLAY AS GUEST");
    game.Click("SPIN");
    game.Seconds(14.0);  // the longest spin, and the offer 1.5 seconds after it
    ASSERT_TRUE(game.Shows("SPIN AGAIN"));
    EXPECT_TRUE(game.Shows("NO THANKS"));
    const auto firstSpin = game.Pref("LastDateSpin")["value"];
    game.Seconds(1.0);  // a later moment, so a new spin stores a new time
    game.Click("SPIN AGAIN");
    game.Frames(2);
    // Only the finished case waits out the 2.0 second advert; the skipped one must press its
    // button while the countdown still runs.
    if (std::string(c.advertButton) == "CLOSE") game.Seconds(2.5);
    game.Click(c.advertButton);
    game.Frames(3);
    EXPECT_EQ(LogHas(game, "### OnFreeSpinClicked ### Player finished watching rewarded video and will spin the wheel again."), c.spinsAgain);
    EXPECT_EQ(game.Pref("LastDateSpin")["value"] != firstSpin, c.spinsAgain) << "a new spin records its start";
    EXPECT_EQ(game.Shows("SPIN AGAIN"), !c.spinsAgain) << "the offer closes only for the extra spin";
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtraSpin, ::testing::Values(ExtraSpinCase{"Finished", "CLOSE", true},
                                                             ExtraSpinCase{"Skipped", "SKIP", false}),
                         [](const ::testing::TestParamInfo<ExtraSpinCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sa::test

namespace sa::test {
namespace {

// The text names the test and the flag goes into the settings file as true or false.
struct AppleOffer {
    const char* what;
    bool supported;
};

class AppleSignInOffer : public ::testing::TestWithParam<AppleOffer> {};

TEST_P(AppleSignInOffer, TheSignInPanelOffersAppleExactlyWhereThePlatformSupportsIt) {
    // The [sandbox.apple] header is needed because this text follows the Facebook table, which
    // would otherwise take these keys.
    const ConfigFile config(std::string("[sandbox.apple]\nsupported = ") + (GetParam().supported ? "true" : "false") +
                            "\nuser = \"000123.sandbox.0001\"\nemail = \"alex@privaterelay.example\"\ngiven_name = \"Alex\"\n");
    GameProcess game(config.Args());
    game.Seconds(2.2);
    game.Frames(1);
    ASSERT_TRUE(game.Active("MenuCanvas/FBPanel"));
    EXPECT_EQ(game.Shows("SIGN IN WITH APPLE"), GetParam().supported);
    // There is no button to press on an unsupported platform, so that case ends with the check
    // above.
    if (!GetParam().supported) return;
    game.Click("SIGN IN WITH APPLE");
    game.Frames(10);
    EXPECT_EQ(game.Profile()["login"], 3);
    EXPECT_EQ(game.Profile()["record"]["displayName"], "Alex");
    // The record's appleId is expected to hold the configured email, not the user value.
    EXPECT_EQ(game.Profile()["record"]["appleId"], "alex@privaterelay.example");
    EXPECT_FALSE(game.Active("MenuCanvas/FBPanel"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AppleSignInOffer,
                         ::testing::Values(AppleOffer{"Supported", true}, AppleOffer{"NotSupported", false}),
                         [](const ::testing::TestParamInfo<AppleOffer>& p) { return p.param.what; });

}  // namespace
}  // namespace sa::test
