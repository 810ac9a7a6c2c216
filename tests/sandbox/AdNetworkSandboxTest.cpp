// The two sandbox ad networks: readiness after a delay or never, the test advert's countdown with
// skip and close, scripted failures, and the order of the notices each outcome raises.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/DeploymentSettings.h"
#include "sandbox/OrvaneAdsSandbox.h"
#include "sandbox/QuillmarkSandbox.h"

namespace sa::sandbox {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Any result other than Finished or Skipped reads as "failed".
const char* Name(const ShowResult r) {
    return r == ShowResult::Finished ? "finished" : r == ShowResult::Skipped ? "skipped" : "failed";
}

// Puts every kind of notice into one list, so a test can check the order between kinds and not
// just that each one came.
struct OrvaneEars final : IOrvaneAdsListener {
    std::vector<std::string> heard;
    void OnReady(const std::string& id) override { heard.push_back("ready " + id); }
    void OnDidError(const std::string& m) override { heard.push_back("error " + m); }
    void OnDidStart(const std::string& id) override { heard.push_back("start " + id); }
    void OnDidFinish(const std::string& id, const ShowResult r) override { heard.push_back("finish " + id + " " + Name(r)); }
};

// Builds the settings from inline TOML, so each test shows its own delays and failures next to
// what it expects.
OrvaneSandboxSettings Orvane(const char* toml) { return OrvaneSandboxSettings::From(DeploymentSettings::Parse(toml)); }

TEST(OrvaneSandbox, PlacementsBecomeReadyAfterTheirDelayOrNever) {
    OrvaneAdsSandbox net(Orvane("[sandbox.orvane]\nbanner_delay_s = 0.5\nvideo_delay_s = 2\nrewardedVideo_delay_s = \"never\"\n"));
    OrvaneEars ears;
    net.AddListener(&ears);
    // Had this load been kept, the 0.5 s delay would be over by the pump to 1.0 and the banner
    // would be ready there.
    net.Load("banner");  // before initialisation: dropped
    net.Pump(1.0);
    EXPECT_FALSE(net.IsReady("banner"));
    net.Initialize("1234567", false);
    for (const char* p : {"banner", "video", "rewardedVideo"}) net.Load(p);
    // Pump takes the clock time to move to, not a step. The loads were made at 1.0, so the banner
    // is due at 1.5 and the video at 3.0, and at 1.4 nothing has been heard yet.
    net.Pump(1.4);
    EXPECT_THAT(ears.heard, IsEmpty());
    net.Pump(1.5);
    EXPECT_THAT(ears.heard, ElementsAre("ready banner"));
    net.Pump(3.0);
    EXPECT_THAT(ears.heard, ElementsAre("ready banner", "ready video"));
    // Even far ahead, a delay of "never" brings no readiness, while the video that nobody has
    // shown is still ready.
    net.Pump(1000.0);
    EXPECT_FALSE(net.IsReady("rewardedVideo"));
    EXPECT_TRUE(net.IsReady("video"));
}

TEST(OrvaneSandbox, AGameIdThatIsNotSevenDigitsFailsInitialisation) {
    OrvaneAdsSandbox net;
    OrvaneEars ears;
    net.AddListener(&ears);
    net.Initialize("42", false);
    net.Pump(0.0);
    EXPECT_FALSE(net.IsInitialized());
    // Fatal on purpose, because the next line indexes the first notice. Only the prefix of that
    // notice is checked, so the wording of the message may change.
    ASSERT_EQ(ears.heard.size(), 1u);
    EXPECT_TRUE(ears.heard[0].starts_with("error "));
}

TEST(OrvaneSandbox, TheTestAdvertEndsByItsPresses) {
    struct Case {
        const char* name;
        double pressAt;
        // A pointer to member lets one table cover Skip, Close and Fail, which share a signature.
        // The returned bool says whether the press was accepted.
        bool (OrvaneAdsSandbox::*press)();
        bool accepted;
        const char* finish;  // nullptr: the advert stays
    };
    // The advert starts at 0 and counts down for 5 seconds. Skip is accepted only before the end
    // of the countdown and Close only from its end, with 5.0 itself already counting as the end.
    // Fail is tried at 0.5 and accepted.
    const std::vector<Case> cases = {
        {"skip during the countdown", 1.0, &OrvaneAdsSandbox::Skip, true, "finish video skipped"},
        {"close during the countdown", 1.0, &OrvaneAdsSandbox::Close, false, nullptr},
        {"close after the countdown", 5.0, &OrvaneAdsSandbox::Close, true, "finish video finished"},
        {"skip after the countdown", 6.0, &OrvaneAdsSandbox::Skip, false, nullptr},
        {"a broken creative", 0.5, &OrvaneAdsSandbox::Fail, true, "finish video failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvaneAdsSandbox net(Orvane("[sandbox.orvane]\nvideo_delay_s = 0\nadvert_seconds = 5\n"));
        OrvaneEars ears;
        net.AddListener(&ears);
        net.Initialize("1234567", false);
        net.Load("video");
        net.Pump(0.0);
        net.Show("video");
        EXPECT_FALSE(net.IsReady("video"));  // used up by the show
        ASSERT_TRUE(net.CurrentAdvert());
        net.Pump(c.pressAt);
        // Remaining stops at zero: a press at 1.0 leaves 4 seconds, and one at 6.0 leaves 0, not
        // -1.
        EXPECT_NEAR(net.CurrentAdvert()->Remaining(net.now()), std::max(0.0, 5.0 - c.pressAt), 1e-9);
        EXPECT_EQ((net.*c.press)(), c.accepted);
        // Pumping to the same instant gives notices raised by the press a chance to arrive without
        // moving the countdown, so a finish heard now comes from the press.
        net.Pump(c.pressAt);
        if (c.finish) {
            EXPECT_THAT(ears.heard, ElementsAre("ready video", "start video", c.finish));
            EXPECT_FALSE(net.CurrentAdvert());
        } else {
            // A refused press changes nothing: no finish is heard and the advert stays up. The
            // case at 6.0 also shows that an advert does not end by itself when its countdown runs
            // out.
            EXPECT_THAT(ears.heard, ElementsAre("ready video", "start video"));
            EXPECT_TRUE(net.CurrentAdvert());
        }
    }
}

TEST(OrvaneSandbox, ShowingWhatIsNotReadyFailsAndShowFailsEndsEveryAdvert) {
    OrvaneAdsSandbox net(Orvane("[sandbox.orvane]\nrewardedVideo_delay_s = 0\nshow_fails = true\n"));
    OrvaneEars ears;
    net.AddListener(&ears);
    net.Initialize("1234567", false);
    // The video was not loaded, so this show ends in a failed finish with no start before it. The
    // rewarded video below is ready, so it does start, and show_fails then ends it as failed.
    net.Show("video");
    net.Load("rewardedVideo");
    net.Pump(0.0);
    net.Show("rewardedVideo");
    net.Pump(0.0);
    EXPECT_THAT(ears.heard, ElementsAre("finish video failed", "ready rewardedVideo", "start rewardedVideo",
                                        "finish rewardedVideo failed"));
}

TEST(OrvaneSandbox, TheBannerShowsOnlyWhenReadyAndHidesWithoutGoing) {
    OrvaneAdsSandbox net(Orvane("[sandbox.orvane]\nbanner_delay_s = 1\n"));
    net.Initialize("1234567", false);
    net.Load("banner");
    // The load was made at 0 with a delay of 1 second, so the banner is not ready yet and this
    // call shows nothing.
    net.ShowBanner("banner");
    EXPECT_FALSE(net.BannerShown());
    net.Pump(1.0);
    net.SetBannerPosition(BannerPosition::BottomCenter);
    net.ShowBanner("banner");
    EXPECT_TRUE(net.BannerShown());
    EXPECT_EQ(net.bannerPosition(), BannerPosition::BottomCenter);
    net.HideBanner();
    EXPECT_FALSE(net.BannerShown());
    // Hiding does not use the banner up, unlike showing a video, which takes its readiness away.
    EXPECT_TRUE(net.IsReady("banner"));
}

struct QuillmarkEars final : IQuillmarkDelegate {
    std::vector<std::string> heard;
    // The answer given to both ShouldDisplay questions. Setting it to false makes this delegate
    // refuse adverts.
    bool allow = true;
    void Note(const std::string& s) { heard.push_back(s); }
    // The comma operator notes the question first and then returns allow, so a refused show still
    // leaves its line in the list.
    bool ShouldDisplayInterstitial(const std::string&) override { return Note("should interstitial"), allow; }
    void DidDisplayInterstitial(const std::string&) override { Note("display interstitial"); }
    void DidCacheInterstitial(const std::string&) override { Note("cache interstitial"); }
    void DidFailToLoadInterstitial(const std::string&, const QuillmarkLoadError e) override {
        Note("fail interstitial " + std::string(QuillmarkLoadErrorName(e)));
    }
    void DidDismissInterstitial(const std::string&) override { Note("dismiss interstitial"); }
    void DidCloseInterstitial(const std::string&) override { Note("close interstitial"); }
    void DidClickInterstitial(const std::string&) override { Note("click interstitial"); }
    bool ShouldDisplayRewardedVideo(const std::string&) override { return Note("should rewarded"), allow; }
    void DidDisplayRewardedVideo(const std::string&) override { Note("display rewarded"); }
    void DidCacheRewardedVideo(const std::string&) override { Note("cache rewarded"); }
    void DidFailToLoadRewardedVideo(const std::string&, const QuillmarkLoadError e) override {
        Note("fail rewarded " + std::string(QuillmarkLoadErrorName(e)));
    }
    void DidDismissRewardedVideo(const std::string&) override { Note("dismiss rewarded"); }
    void DidCloseRewardedVideo(const std::string&) override { Note("close rewarded"); }
    void DidClickRewardedVideo(const std::string&) override { Note("click rewarded"); }
    void DidCompleteRewardedVideo(const std::string&, const int reward) override { Note("complete rewarded " + std::to_string(reward)); }
    void WillDisplayVideo(const std::string&) override { Note("will display video"); }
};

QuillmarkSandboxSettings Quillmark(const char* toml) { return QuillmarkSandboxSettings::From(DeploymentSettings::Parse(toml)); }

TEST(QuillmarkSandbox, CachingTakesItsDelayOrFailsToLoad) {
    // A delay of 2 has the interstitial cached at 2.0, while the negative delay makes the rewarded
    // load fail with NoAdFound, heard by the first pump at 1.0.
    QuillmarkSandbox net(Quillmark("[sandbox.quillmark]\ninterstitial_delay_s = 2\nrewarded_delay_s = -1\n"));
    QuillmarkEars ears;
    net.AddDelegate(&ears);
    const std::string at(kQuillmarkDefaultLocation);
    net.CacheInterstitial(at);
    net.CacheRewardedVideo(at);
    net.CacheInterstitial(at);  // one request at a time
    net.Pump(1.0);
    EXPECT_THAT(ears.heard, ElementsAre("fail rewarded NoAdFound"));
    EXPECT_FALSE(net.HasInterstitial(at));
    net.Pump(2.0);
    // Two interstitial requests were made, yet one cache notice is heard, because the second came
    // while the first was still waiting.
    EXPECT_THAT(ears.heard, ElementsAre("fail rewarded NoAdFound", "cache interstitial"));
    EXPECT_TRUE(net.HasInterstitial(at));
    // Caching is per location, so an advert cached at the default one is not available elsewhere.
    EXPECT_FALSE(net.HasInterstitial("Elsewhere"));
}

TEST(QuillmarkSandbox, EachOutcomeRaisesItsNoticesInOrder) {
    struct Case {
        const char* name;
        bool rewarded;
        double pressAt;
        // Chooses the press: true calls Close, false calls Skip.
        bool close;
        // Only the notices that follow the press. Those raised by the show itself are put in front
        // of them when the full list is built below.
        std::vector<std::string> after;
    };
    // Closing at 5.0, when the countdown is over, raises close and then dismiss, and a rewarded
    // video first reports completion with the configured reward of 7. Skipping earlier raises
    // dismiss alone, so a skipped rewarded video pays nothing.
    const std::vector<Case> cases = {
        {"rewarded watched and closed", true, 5.0, true, {"complete rewarded 7", "close rewarded", "dismiss rewarded"}},
        {"rewarded skipped", true, 1.0, false, {"dismiss rewarded"}},
        {"interstitial closed", false, 5.0, true, {"close interstitial", "dismiss interstitial"}},
        {"interstitial skipped", false, 2.0, false, {"dismiss interstitial"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuillmarkSandbox net(Quillmark("[sandbox.quillmark]\ninterstitial_delay_s = 0\nrewarded_delay_s = 0\nadvert_seconds = 5\nreward = 7\n"));
        QuillmarkEars ears;
        net.AddDelegate(&ears);
        const std::string at(kQuillmarkDefaultLocation);
        if (c.rewarded) net.CacheRewardedVideo(at); else net.CacheInterstitial(at);
        net.Pump(0.0);
        // Drops the cache notice, so the comparison starts with the show.
        ears.heard.clear();
        if (c.rewarded) net.ShowRewardedVideo(at); else net.ShowInterstitial(at);
        net.Pump(c.pressAt);
        EXPECT_TRUE(c.close ? net.Close() : net.Skip());
        net.Pump(c.pressAt);
        // A rewarded video raises one notice more than an interstitial here: "will display video",
        // between the question and the display.
        std::vector<std::string> expected = c.rewarded ? std::vector<std::string>{"should rewarded", "will display video", "display rewarded"}
                                                       : std::vector<std::string>{"should interstitial", "display interstitial"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(ears.heard, expected);
        EXPECT_FALSE(c.rewarded ? net.HasRewardedVideo(at) : net.HasInterstitial(at));  // used up
    }
}

TEST(QuillmarkSandbox, ADelegateThatSaysNoKeepsTheAdvertCachedAndShowingNothingFails) {
    QuillmarkSandbox net(Quillmark("[sandbox.quillmark]\nrewarded_delay_s = 0\n"));
    QuillmarkEars ears;
    net.AddDelegate(&ears);
    const std::string at(kQuillmarkDefaultLocation);
    // Nothing is cached, so the show reports a load failure, and the delegate is not asked for
    // permission first.
    net.ShowInterstitial(at);
    net.CacheRewardedVideo(at);
    net.Pump(0.0);
    ears.allow = false;
    // The refusal stops the show after the question: no display notice follows, no advert is up
    // and the cached video stays for a later try.
    net.ShowRewardedVideo(at);
    net.Pump(0.0);
    EXPECT_THAT(ears.heard, ElementsAre("fail interstitial NoAdFound", "cache rewarded", "should rewarded"));
    EXPECT_TRUE(net.HasRewardedVideo(at));
    EXPECT_FALSE(net.CurrentAdvert());
    net.RemoveDelegate(&ears);
    // With its only delegate removed, the network has nobody to refuse, so the same cached video
    // now shows although allow is still false.
    net.ShowRewardedVideo(at);
    EXPECT_TRUE(net.CurrentAdvert());
    EXPECT_TRUE(net.Click());
    net.Pump(0.0);
    EXPECT_EQ(ears.heard.size(), 3u);  // a removed delegate hears nothing
}

}  // namespace
}  // namespace sa::sandbox
