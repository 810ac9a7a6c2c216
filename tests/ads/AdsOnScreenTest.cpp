// The ads manager over the sandbox networks with their overlay, frame by frame on a fixed step: the
// banner once ready, the test advert's countdown, and what skip and close pay.
#include <gtest/gtest.h>

#include "ads/AdsManager.h"
#include "core/DeploymentSettings.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "sandbox/SandboxOverlay.h"
#include "sandbox/SandboxServices.h"

namespace sa::test {
namespace {

// Each test starts from a reset engine with both sandbox networks installed and a 0.05 s step, so
// simulated time moves only when Run steps frames. The delays in the settings decide when a
// network has an advert to offer, and the two advert lengths differ (3 s and 4 s), which lets a
// test tell the networks apart by timing.
class AdsOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Time::UseFixedStep(0.05);
        const auto settings = DeploymentSettings::Parse(R"(
            [ads.orvane]
            game_id = "1234567"
            [sandbox.orvane]
            banner_delay_s = 1.0
            video_delay_s = 1.0
            rewardedVideo_delay_s = 1.0
            advert_seconds = 3
            [sandbox.quillmark]
            interstitial_delay_s = "never"
            rewarded_delay_s = 2.0
            advert_seconds = 4
        )");
        // The networks and their settings go in before AdsManager::Instance() is first asked for,
        // and the banner callback is set before any frame runs, so no ready event can come too
        // early for it.
        sandbox::SandboxServices::Install(settings, {});
        AdsManager::UseSettings(settings);
        AdsManager::InstallAsAdsBackend();
        overlay = &sandbox::SandboxOverlay::Ensure();
        AdsManager::Instance();
        Ads::OnBannerReady() = [] { Ads::ShowBanner(); };  // as the menu subscribes
    }
    // The callback and the installed backends are reached through statics that outlive the
    // fixture, so each is cleared here to keep it out of the next test.
    void TearDown() override {
        Ads::OnBannerReady() = nullptr;
        Engine::Reset();
        Ads::Install(nullptr);
        AdNetworks::InstallOrvane(nullptr);
        AdNetworks::InstallQuillmark(nullptr);
    }
    // The 1e-9 margin absorbs rounding in the summed steps: Run(0.1) is two frames of 0.05, not a
    // third because the sum fell a hair short.
    static void Run(const double seconds) {
        const double end = Time::time() + seconds;
        while (Time::time() + 1e-9 < end) FrameLoop::RunFrame();
    }
    // False when the button is missing, when it is not shown, or when Press itself refuses, so
    // EXPECT_FALSE covers each of these.
    static bool Press(const Ref<Button>& button) { return button && UiQuery::IsShown(*button) && button->Press(); }

    sandbox::SandboxOverlay* overlay = nullptr;
};

TEST_F(AdsOnScreenTest, TheBannerAppearsAtTheBottomCentreOnceReady) {
    Run(0.5);
    EXPECT_FALSE(overlay->banner->activeInHierarchy());
    // 1.5 s in total, past the banner's 1.0 s delay; the first check at 0.5 s was before it.
    Run(1.0);
    ASSERT_TRUE(overlay->banner->activeInHierarchy());
    auto* rect = overlay->banner->GetComponent<RectTransform>();
    EXPECT_EQ(rect->anchorMin.x, 0.5f);
    EXPECT_EQ(rect->anchorMin.y, 0.0f);
    Ads::HideBanner();
    Run(0.1);
    EXPECT_FALSE(overlay->banner->activeInHierarchy());
}

TEST_F(AdsOnScreenTest, SkippingPaysNothingAndWatchingToTheEndPaysOnce) {
    int coins = 0;
    // Quillmark's rewarded video takes 2.0 s and Orvane's 1.0 s, so 2.5 s covers both.
    Run(2.5);  // both networks hold a rewarded video now
    ASSERT_TRUE(Ads::IsRewardedVideoReady());
    Ads::ShowRewardedVideo([&coins] { coins += 100; });
    Run(0.1);
    ASSERT_TRUE(overlay->advert->activeInHierarchy());
    EXPECT_EQ(overlay->advertTitle->text(), "Test advert - Quillmark (rewarded video)");  // the second network first
    EXPECT_EQ(overlay->countdownText->text(), "Ends in 4");
    EXPECT_FALSE(Press(overlay->closeButton));  // not before the countdown ends
    ASSERT_TRUE(Press(overlay->skipButton));
    Run(0.1);
    EXPECT_FALSE(overlay->advert->activeInHierarchy());
    EXPECT_EQ(coins, 0);

    // The first network's video is the fallback while the second caches a new one.
    Ads::ShowRewardedVideo([&coins] { coins += 100; });
    Run(0.1);
    EXPECT_EQ(overlay->advertTitle->text(), "Test advert - Orvane Ads (rewardedVideo)");
    // With the 0.1 s above this makes 3.1 s, just past Orvane's 3 s advert; from then on close
    // works and skip does not.
    Run(3.0);
    EXPECT_EQ(overlay->countdownText->text(), "Thanks for watching");
    EXPECT_FALSE(Press(overlay->skipButton));
    ASSERT_TRUE(Press(overlay->closeButton));
    Run(0.1);
    EXPECT_EQ(coins, 100);
    // Further frames after the payment would expose a reward paid a second time.
    Run(5.0);
    EXPECT_EQ(coins, 100);
}

TEST_F(AdsOnScreenTest, NoInterstitialEverFromTheSecondNetworkFallsBackToTheFirst) {
    Run(2.0);
    bool closed = false;
    ASSERT_TRUE(AdsManager::Instance()->ShowInterstitial([&closed] { closed = true; }));
    // 3.1 s is enough for Orvane's 3 s advert but not for Quillmark's 4 s one, so a close button
    // that works here also shows whose advert ran.
    Run(3.1);
    ASSERT_TRUE(Press(overlay->closeButton));
    Run(0.1);
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace sa::test
