// The ads manager against two recording networks: readiness and show requests, every row of both
// networks' event tables, and the outcome triple (only the first outcome event of an advert counts).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeAdNetworks.h"
#include "ads/AdsManager.h"
#include "core/DeploymentSettings.h"
#include "platform/ads.h"
#include "platform/engine.h"

namespace sa::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Gives each test an engine that was reset, both networks replaced by recording fakes, and one
// manager already past its first frame, with the startup calls wiped from the journal. Both fakes
// write to the same journal, so a test can check the order of calls across networks. The raw fake
// pointers stay usable until TearDown installs null networks, because ownership moves to
// AdNetworks.
class AdsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Time::UseFixedStep(0.02);
        auto first = std::make_unique<FakeOrvane>(journal);
        auto second = std::make_unique<FakeQuillmark>(journal);
        orvane = first.get(), quillmark = second.get();
        AdNetworks::InstallOrvane(std::move(first));
        AdNetworks::InstallQuillmark(std::move(second));
        // The game id and both fakes must be in place before the frame below, because the manager
        // contacts the networks on its first frame.
        AdsManager::UseSettings(DeploymentSettings::Parse("ads.orvane.game_id = \"1234567\""));
        Ads::OnBannerReady() = nullptr;
        manager = AdsManager::Instance();
        FrameLoop::RunFrames(1);
        journal.calls.clear();
    }
    void TearDown() override {
        // Reset runs while the fakes are still installed: a manager that is destroyed calls them
        // to unlisten and unsubscribe, and needs them alive for that.
        Engine::Reset();
        AdNetworks::InstallOrvane(nullptr);
        AdNetworks::InstallQuillmark(nullptr);
        Ads::Install(nullptr);
        Ads::OnBannerReady() = nullptr;
    }

    // Callbacks that write their name into `fired`.
    AdsManager::Callback Note(const std::string& name) {
        return [this, name] { fired.push_back(name); };
    }

    AdJournal journal;
    FakeOrvane* orvane = nullptr;
    FakeQuillmark* quillmark = nullptr;
    AdsManager* manager = nullptr;
    std::vector<std::string> fired;
};

// SetUp has already made a manager, so the engine is reset to see creation from the start. The
// fakes outlive that reset and record the new manager's calls.
TEST_F(AdsManagerTest, FirstUseCreatesOneManagerThatInitialisesBothNetworksOnItsFirstFrame) {
    Engine::Reset();
    journal.calls.clear();
    AdsManager* const made = AdsManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().name(), "AdsManager");
    EXPECT_EQ(AdsManager::Instance(), made);
    EXPECT_THAT(journal.calls, IsEmpty());  // nothing before the first frame
    FrameLoop::RunFrames(1);
    // The order matters: the listener is registered before the first network is initialised, so an
    // event raised during initialisation finds it, and the first network's loads follow its
    // initialisation.
    EXPECT_THAT(journal.calls, ElementsAre("listen", "initialize", "load banner", "load video", "load rewardedVideo",
                                           "subscribe", "cache interstitial Default", "cache rewarded Default"));
    EXPECT_EQ(orvane->gameId, "1234567");
    EXPECT_FALSE(orvane->testMode);
    SceneManager::Register("Other", 1, [] { GameObject::Create("Thing"); });
    SceneManager::LoadScene("Other");
    FrameLoop::RunFrames(1);
    EXPECT_EQ(AdsManager::Instance(), made);  // survives scene loads
}

// The second manager must give way without touching the networks. The empty journal shows that it
// neither listens nor unlistens; an unlisten from it could cut off the first manager.
TEST_F(AdsManagerTest, ASecondManagerDestroysItsOwnObjectAndTheFirstStopsListeningWhenDestroyed) {
    GameObject& extra = GameObject::Create("Placed");
    extra.AddComponent<AdsManager>();
    // The tracking reference is needed because extra dangles once the frame has destroyed the
    // object; the reference then tests false.
    const Ref<GameObject> placed = &extra;
    FrameLoop::RunFrames(1);
    EXPECT_FALSE(placed);
    EXPECT_EQ(AdsManager::Instance(), manager);
    EXPECT_THAT(journal.calls, IsEmpty());
    DestroyImmediate(&manager->gameObject());
    EXPECT_THAT(journal.calls, ElementsAre("unlisten", "unsubscribe"));
    EXPECT_THAT(orvane->listeners, IsEmpty());
    EXPECT_THAT(quillmark->delegates, IsEmpty());
}

// The three bad ids each break the rule in their own way: six digits, eight digits, and seven
// characters with a letter among them. The good id after them shows that a refusal does not stick.
TEST_F(AdsManagerTest, AGameIdThatIsNotSevenDigitsIsRefused) {
    for (const char* bad : {"123456", "12345678", "12a4567"}) {
        AdsManager::UseSettings(DeploymentSettings::Parse(std::string("ads.orvane.game_id = \"") + bad + "\""));
        EXPECT_EQ(AdsManager::ORVANE_GAME_ID(), "") << bad;
    }
    AdsManager::UseSettings(DeploymentSettings::Parse("ads.orvane.game_id = \"7654321\""));
    EXPECT_EQ(AdsManager::ORVANE_GAME_ID(), "7654321");
}

TEST_F(AdsManagerTest, WithoutAGameIdTheFirstNetworkIsLeftAloneAndTheSecondStillServes) {
    // The fixture's manager has already started with a valid id, so it is replaced by one that
    // starts under the new setting. Listening to the first network still happens; its
    // initialisation and three loads are what drop out, while the second network's subscription
    // and two cache requests are unchanged.
    DestroyImmediate(&manager->gameObject());
    AdsManager::UseSettings(DeploymentSettings::Parse("ads.orvane.game_id = \"\""));
    journal.calls.clear();
    AdsManager::Instance();
    FrameLoop::RunFrames(1);
    EXPECT_THAT(journal.calls, ElementsAre("listen", "subscribe", "cache interstitial Default", "cache rewarded Default"));
}

// ---- banner -----------------------------------------------------------------------------------

struct BannerCase {
    const char* name;
    bool ready;
    std::function<bool(AdsManager&)> call;
    bool answer;
    // Requests the fakes must record, in order; an empty list means none may be made.
    std::vector<std::string> calls;
    // Null means the operation must log nothing; otherwise this must be its one log line.
    const char* line;
};

// Asking for readiness is the operation that starts a load when no banner is there; showing or
// hiding without one returns false, logs, and makes no request.
TEST_F(AdsManagerTest, BannerOperationsByReadiness) {
    const std::vector<BannerCase> cases = {
        {"ready, ready", true, [](AdsManager& m) { return m.IsBannerReady(); }, true, {}, nullptr},
        {"ready, not ready", false, [](AdsManager& m) { return m.IsBannerReady(); }, false, {"load banner"},
         "[warning] ### IsBannerReady ### No banners to show at the moment!"},
        {"show, ready", true, [](AdsManager& m) { return m.ShowBanner(); }, true,
         {"banner position bottom centre", "show banner banner"}, "[warning] ### ShowBanner ### Showing banner from Orvane Ads."},
        {"show, not ready", false, [](AdsManager& m) { return m.ShowBanner(); }, false, {},
         "[warning] ### ShowBanner ### No banners to show at the moment!"},
        {"hide, ready", true, [](AdsManager& m) { return m.HideBanner(); }, true, {"hide banner"},
         "[warning] ### HideBanner ### Hiding banner from Orvane Ads."},
        {"hide, not ready", false, [](AdsManager& m) { return m.HideBanner(); }, false, {},
         "[warning] ### HideBanner ### No banners to hide at the moment!"},
    };
    for (const BannerCase& c : cases) {
        SCOPED_TRACE(c.name);
        journal.calls.clear();
        orvane->ready = c.ready ? std::set<std::string>{"banner"} : std::set<std::string>{};
        const LogMark mark;
        EXPECT_EQ(c.call(*manager), c.answer);
        EXPECT_EQ(journal.calls, c.calls);
        if (c.line) EXPECT_THAT(mark.Lines(), ElementsAre(c.line));
        else EXPECT_THAT(mark.Lines(), IsEmpty());
    }
}

// Plays the menu's path in order: a show that fails, a subscription, then the ready event that
// repeats the show. The banner has to be ready in the fake before the event is raised, since the
// subscriber calls ShowBanner at once and that checks readiness again.
TEST_F(AdsManagerTest, ABannerThatWasNotReadyIsShownByTheMenusSubscriberWhenItsReadyEventComes) {
    EXPECT_FALSE(manager->ShowBanner());
    Ads::OnBannerReady() = [this] { manager->ShowBanner(); };
    orvane->ready.insert("banner");
    journal.calls.clear();
    const LogMark mark;
    manager->OnOrvaneAdsReady("banner");
    EXPECT_THAT(journal.calls, ElementsAre("banner position bottom centre", "show banner banner"));
    // Only the first line is compared, as the subscriber's show logs within the same mark.
    EXPECT_EQ(mark.Lines().front(), "[warning] ### OnOrvaneAdsReady ### Ad with placement ID \"banner\" is ready.");
}

// A ready video or rewarded video must not reach the banner subscriber. The two banner events at
// the end raise the count to 2, so the subscription survives being fired, unlike the outcome
// callbacks, which are gone after one use.
TEST_F(AdsManagerTest, ReadyEventsOfTheOtherPlacementsAreOnlyLogged) {
    int raised = 0;
    AdsManager::OnBannerReady() = [&raised] { ++raised; };
    for (const char* id : {"video", "rewardedVideo"}) {
        const LogMark mark;
        manager->OnOrvaneAdsReady(id);
        EXPECT_THAT(mark.Lines(), ElementsAre("[warning] ### OnOrvaneAdsReady ### Ad with placement ID \"" + std::string(id) + "\" is ready."));
    }
    EXPECT_EQ(raised, 0);
    EXPECT_THAT(journal.calls, IsEmpty());
    manager->OnOrvaneAdsReady("banner");
    manager->OnOrvaneAdsReady("banner");
    EXPECT_EQ(raised, 2);  // a standing subscription
}

// ---- readiness and show requests --------------------------------------------------------------

struct AvailabilityCase {
    bool rewarded;
    bool secondHas;
    bool firstReady;
    bool answer;
    // The readiness query and the show request have separate lists because a query may ask for a
    // load or a cache but must not put an advert on screen.
    std::vector<std::string> readinessCalls;
    std::vector<std::string> showCalls;
    std::vector<std::string> showLines;
};

// Two kinds times two states of each network give eight rows. In the third, the second network has
// no interstitial and the first has a video: the query asks the second to cache one, and the show
// request does the same before it shows the first network's video. With neither holding one, the
// first network is also told to load.
std::vector<AvailabilityCase> AvailabilityCases() {
    const std::string iNone = "[warning] ### ShowInterstitial ### No interstitial ads to show at the moment!";
    const std::string rNone = "[warning] ### ShowRewardedVideo ### No rewarded video ads to show at the moment!";
    return {
        {false, true, true, true, {}, {"show interstitial Default"}, {"[warning] ### ShowInterstitial ### Showing interstitial from Quillmark."}},
        {false, true, false, true, {}, {"show interstitial Default"}, {"[warning] ### ShowInterstitial ### Showing interstitial from Quillmark."}},
        {false, false, true, true, {"cache interstitial Default"}, {"cache interstitial Default", "show video"},
         {"[warning] ### ShowInterstitial ### Showing interstitial from Orvane Ads."}},
        {false, false, false, false, {"load video", "cache interstitial Default"}, {"load video", "cache interstitial Default"}, {iNone}},
        {true, true, true, true, {}, {"show rewarded Default"}, {"[warning] ### ShowRewardedVideo ### Showing rewarded video from Quillmark."}},
        {true, true, false, true, {}, {"show rewarded Default"}, {"[warning] ### ShowRewardedVideo ### Showing rewarded video from Quillmark."}},
        {true, false, true, true, {"cache rewarded Default"}, {"cache rewarded Default", "show rewardedVideo"},
         {"[warning] ### ShowRewardedVideo ### Showing rewarded video from Orvane Ads."}},
        {true, false, false, false, {"load rewardedVideo", "cache rewarded Default"}, {"load rewardedVideo", "cache rewarded Default"}, {rNone}},
    };
}

TEST_F(AdsManagerTest, ReadinessAndShowRequestsTrySecondNetworkFirst) {
    for (const AvailabilityCase& c : AvailabilityCases()) {
        SCOPED_TRACE(std::string(c.rewarded ? "rewarded" : "interstitial") + (c.secondHas ? " second" : "") +
                     (c.firstReady ? " first" : ""));
        // Only the kind under test is stocked, so a request that looks at the wrong kind finds
        // nothing.
        quillmark->hasInterstitial = !c.rewarded && c.secondHas;
        quillmark->hasRewarded = c.rewarded && c.secondHas;
        orvane->ready = c.firstReady ? std::set<std::string>{c.rewarded ? "rewardedVideo" : "video"} : std::set<std::string>{};

        journal.calls.clear();
        const LogMark readinessMark;
        EXPECT_EQ(c.rewarded ? manager->IsRewardedVideoReady() : manager->IsInterstitialReady(), c.answer);
        EXPECT_EQ(journal.calls, c.readinessCalls);
        if (!c.answer) {
            EXPECT_THAT(readinessMark.Lines(),
                        ElementsAre(c.rewarded ? "[warning] ### IsRewardedVideoReady ### No rewarded video ads to show at the moment!"
                                               : "[warning] ### IsInterstitialReady ### No interstitial ads to show at the moment!"));
        }

        // The show request runs against the same fake state as the query: the cache request
        // recorded before does not stock the fake, so it is expected again.
        journal.calls.clear();
        fired.clear();
        const LogMark showMark;
        const bool shown = c.rewarded ? manager->ShowRewardedVideo(Note("done"), Note("skip"), Note("fail"))
                                      : manager->ShowInterstitial(Note("done"), Note("skip"), Note("fail"));
        EXPECT_EQ(shown, c.answer);
        EXPECT_EQ(journal.calls, c.showCalls);
        EXPECT_EQ(showMark.Lines(), c.showLines);
        // Callbacks are kept only for an advert on its way to the screen.
        const bool stored = c.rewarded ? static_cast<bool>(manager->OnRewardedVideoAdFinished)
                                       : static_cast<bool>(manager->OnInterstitialAdClosed);
        EXPECT_EQ(stored, c.answer);
        EXPECT_THAT(fired, IsEmpty());
    }
}

// The old triple must go before availability is known. If it stayed, the completion event at the
// end would run the first request's callback although a later request had replaced it.
TEST_F(AdsManagerTest, AShowRequestEmptiesTheEarlierTripleEvenWhenNothingIsShown) {
    quillmark->hasRewarded = true;
    ASSERT_TRUE(manager->ShowRewardedVideo(Note("first done"), Note("first skip"), Note("first fail")));
    quillmark->hasRewarded = false;
    EXPECT_FALSE(manager->ShowRewardedVideo(Note("second done")));
    EXPECT_FALSE(manager->OnRewardedVideoAdFinished);
    EXPECT_FALSE(manager->OnRewardedVideoAdSkipped);
    EXPECT_FALSE(manager->OnRewardedVideoAdFailed);
    manager->OnQuillmarkDidCompleteRewardedVideoHandler("Default", 1);
    EXPECT_THAT(fired, IsEmpty());
}

// ---- second network's events ------------------------------------------------------------------

struct SecondEventCase {
    const char* handler;
    bool rewarded;
    std::function<void(AdsManager&)> raise;
    const char* fires;  // "done", "skip", "fail" or nullptr
    std::vector<std::string> calls;
    const char* line;
};

// The kinds differ in places that are easy to mix up. Closing an interstitial is its successful
// outcome, while closing a rewarded video does nothing and completing it is what counts. A
// dismissed rewarded video asks for a new one to be cached; a dismissed interstitial does not. The
// WillDisplayVideo handler is not told the kind, so it has one row with each kind waiting.
std::vector<SecondEventCase> SecondEventCases() {
    // Captured by value in the rows below, because they run after this function has returned.
    const std::string d = "Default";
    return {
        {"DidDisplayInterstitial", false, [d](AdsManager& m) { m.OnQuillmarkDidDisplayInterstitialHandler(d); }, nullptr, {}, nullptr},
        {"DidCacheInterstitial", false, [d](AdsManager& m) { m.OnQuillmarkDidCacheInterstitialHandler(d); }, nullptr, {}, nullptr},
        {"DidFailToLoadInterstitial", false,
         [d](AdsManager& m) { m.OnQuillmarkDidFailToLoadInterstitialHandler(d, QuillmarkLoadError::NoAdFound); }, "fail", {},
         "[error] ### OnQuillmarkDidFailToLoadInterstitialHandler ERROR ### NoAdFound."},
        {"DidDismissInterstitial", false, [d](AdsManager& m) { m.OnQuillmarkDidDismissInterstitialHandler(d); }, "skip", {},
         "[warning] ### OnQuillmarkDidDismissInterstitialHandler ### User has skipped the ad."},
        {"DidCloseInterstitial", false, [d](AdsManager& m) { m.OnQuillmarkDidCloseInterstitialHandler(d); }, "done",
         {"cache interstitial Default"}, "[warning] ### OnQuillmarkDidCloseInterstitialHandler ### User has closed the ad."},
        {"DidClickInterstitial", false, [d](AdsManager& m) { m.OnQuillmarkDidClickInterstitialHandler(d); }, nullptr, {}, nullptr},
        {"DidDisplayRewardedVideo", true, [d](AdsManager& m) { m.OnQuillmarkDidDisplayRewardedVideoHandler(d); }, nullptr, {}, nullptr},
        {"DidCacheRewardedVideo", true, [d](AdsManager& m) { m.OnQuillmarkDidCacheRewardedVideoHandler(d); }, nullptr, {}, nullptr},
        {"DidFailToLoadRewardedVideo", true,
         [d](AdsManager& m) { m.OnQuillmarkDidFailToLoadRewardedVideoHandler(d, QuillmarkLoadError::InternetUnavailable); }, "fail", {},
         "[error] ### OnQuillmarkDidFailToLoadRewardedVideoHandler ERROR ### InternetUnavailable."},
        {"DidDismissRewardedVideo", true, [d](AdsManager& m) { m.OnQuillmarkDidDismissRewardedVideoHandler(d); }, "skip",
         {"cache rewarded Default"}, "[warning] ### OnQuillmarkDidDismissRewardedVideoHandler ### User has skipped the ad."},
        {"DidCloseRewardedVideo", true, [d](AdsManager& m) { m.OnQuillmarkDidCloseRewardedVideoHandler(d); }, nullptr, {}, nullptr},
        {"DidClickRewardedVideo", true, [d](AdsManager& m) { m.OnQuillmarkDidClickRewardedVideoHandler(d); }, nullptr, {}, nullptr},
        {"DidCompleteRewardedVideo", true, [d](AdsManager& m) { m.OnQuillmarkDidCompleteRewardedVideoHandler(d, 25); }, "done",
         {"cache rewarded Default"}, "[warning] ### OnQuillmarkDidCompleteRewardedVideoHandler ### User has closed the ad."},
        {"WillDisplayVideo (interstitial)", false, [d](AdsManager& m) { m.OnQuillmarkWillDisplayVideoHandler(d); }, nullptr, {}, nullptr},
        {"WillDisplayVideo (rewarded)", true, [d](AdsManager& m) { m.OnQuillmarkWillDisplayVideoHandler(d); }, nullptr, {}, nullptr},
    };
}

TEST_F(AdsManagerTest, EverySecondNetworkEventDoesItsRowAndOnlyTheFirstOutcomeCounts) {
    for (const SecondEventCase& c : SecondEventCases()) {
        SCOPED_TRACE(c.handler);
        // Stocking the second network with this kind makes it serve the advert, so the event
        // raised below belongs to the network that was asked to show.
        quillmark->hasInterstitial = !c.rewarded;
        quillmark->hasRewarded = c.rewarded;
        fired.clear();
        ASSERT_TRUE(c.rewarded ? manager->ShowRewardedVideo(Note("done"), Note("skip"), Note("fail"))
                               : manager->ShowInterstitial(Note("done"), Note("skip"), Note("fail")));
        journal.calls.clear();
        const LogMark mark;
        c.raise(*manager);
        EXPECT_EQ(journal.calls, c.calls);
        if (c.line) EXPECT_THAT(mark.Lines(), ElementsAre(c.line));
        else EXPECT_THAT(mark.Lines(), IsEmpty());
        if (c.fires) {
            EXPECT_THAT(fired, ElementsAre(c.fires));
            // The whole triple is gone: a second outcome of the same advert invokes nothing.
            c.raise(*manager);
            // Besides the repeated event a dismissal is tried, so that another kind of outcome
            // also finds the triple empty.
            if (c.rewarded) manager->OnQuillmarkDidDismissRewardedVideoHandler("Default");
            else manager->OnQuillmarkDidDismissInterstitialHandler("Default");
            EXPECT_THAT(fired, ElementsAre(c.fires));
        } else {
            EXPECT_THAT(fired, IsEmpty());  // the triple is still waiting for its outcome
            // The skip callback stands for the triple here: an event without an outcome must leave
            // it in place for the outcome still to come.
            EXPECT_TRUE(c.rewarded ? static_cast<bool>(manager->OnRewardedVideoAdSkipped)
                                   : static_cast<bool>(manager->OnInterstitialAdSkipped));
        }
    }
}

TEST_F(AdsManagerTest, TheShouldDisplayQuestionsAnswerTrue) {
    EXPECT_TRUE(manager->OnQuillmarkShouldDisplayInterstitialHandler("Default"));
    EXPECT_TRUE(manager->OnQuillmarkShouldDisplayRewardedVideoHandler("Default"));
}

// A rewarded video can report both completion and dismissal, in either order. In the first half
// completion runs "finish" and empties the triple, so the dismissal finds no callback. In the
// second half the order is reversed and "skip" is the single result, so no reward follows a
// dismissal that came first.
TEST_F(AdsManagerTest, OfCompletionAndDismissalOnlyTheFirstToArriveInvokesACallback) {
    quillmark->hasRewarded = true;
    ASSERT_TRUE(manager->ShowRewardedVideo(Note("finish"), Note("skip"), Note("fail")));
    manager->OnQuillmarkDidCompleteRewardedVideoHandler("Default", 1);
    manager->OnQuillmarkDidDismissRewardedVideoHandler("Default");
    EXPECT_THAT(fired, ElementsAre("finish"));

    fired.clear();
    ASSERT_TRUE(manager->ShowRewardedVideo(Note("finish"), Note("skip"), Note("fail")));
    manager->OnQuillmarkDidDismissRewardedVideoHandler("Default");
    manager->OnQuillmarkDidCompleteRewardedVideoHandler("Default", 1);
    EXPECT_THAT(fired, ElementsAre("skip"));
}

// With no show request before it, a load failure finds no stored callbacks and must get through
// without calling one.
TEST_F(AdsManagerTest, ALoadFailureWithNothingShownRunsNothing) {
    manager->OnQuillmarkDidFailToLoadRewardedVideoHandler("Default", QuillmarkLoadError::NoAdFound);
    manager->OnQuillmarkDidFailToLoadInterstitialHandler("Default", QuillmarkLoadError::Internal);
    EXPECT_THAT(fired, IsEmpty());
}

// Pins down the order inside the outcome handler: the triple is emptied before the callback runs.
// Were it emptied afterwards, the request made from inside the first callback would lose its own,
// and the second completion would run nothing, leaving only "first" in the list.
TEST_F(AdsManagerTest, ACallbackMayAskForTheNextAdvertAndKeepsItsNewCallbacks) {
    quillmark->hasRewarded = true;
    ASSERT_TRUE(manager->ShowRewardedVideo([this] {
        fired.push_back("first");
        manager->ShowRewardedVideo(Note("second"));
    }));
    manager->OnQuillmarkDidCompleteRewardedVideoHandler("Default", 1);
    manager->OnQuillmarkDidCompleteRewardedVideoHandler("Default", 1);
    EXPECT_THAT(fired, ElementsAre("first", "second"));
}

// ---- first network's events -------------------------------------------------------------------

struct FirstFinishCase {
    const char* placement;
    ShowResult result;
    // Null for placements that have no callbacks, where both stored triples must survive.
    const char* fires;
    std::vector<std::string> calls;
    const char* line;
};

// A skipped or finished advert makes the manager load that placement again, but a failed one does
// not. The banner and an unknown placement are logged and otherwise ignored, even with both
// triples stored.
TEST_F(AdsManagerTest, EveryFirstNetworkFinishResultDoesItsRow) {
    const char* failed = "[error] ### OnOrvaneAdsDidFinish ERROR ### The ad did not finish due to an error.";
    const char* skipped = "[warning] ### OnOrvaneAdsDidFinish ### User has skipped the ad.";
    const char* closed = "[warning] ### OnOrvaneAdsDidFinish ### User has closed the ad.";
    const std::vector<FirstFinishCase> cases = {
        {"video", ShowResult::Failed, "fail", {}, failed},
        {"video", ShowResult::Skipped, "skip", {"load video"}, skipped},
        {"video", ShowResult::Finished, "done", {"load video"}, closed},
        {"rewardedVideo", ShowResult::Failed, "fail", {}, failed},
        {"rewardedVideo", ShowResult::Skipped, "skip", {"load rewardedVideo"}, skipped},
        {"rewardedVideo", ShowResult::Finished, "done", {"load rewardedVideo"}, closed},
        {"banner", ShowResult::Finished, nullptr, {}, closed},
        {"banner", ShowResult::Failed, nullptr, {}, failed},
        {"somethingElse", ShowResult::Skipped, nullptr, {}, skipped},
    };
    for (const FirstFinishCase& c : cases) {
        SCOPED_TRACE(std::string(c.placement) + " " + std::to_string(static_cast<int>(c.result)));
        // Both placements are ready and the second network has nothing, so the two shows below go
        // to the first network and both triples wait at the same time.
        orvane->ready = {"video", "rewardedVideo"};
        quillmark->hasInterstitial = quillmark->hasRewarded = false;
        fired.clear();
        // The "i " prefix tells the two kinds apart, so running the callback of the wrong kind
        // would show in the list.
        ASSERT_TRUE(manager->ShowInterstitial(Note("i done"), Note("i skip"), Note("i fail")));
        ASSERT_TRUE(manager->ShowRewardedVideo(Note("done"), Note("skip"), Note("fail")));
        journal.calls.clear();
        const LogMark mark;
        manager->OnOrvaneAdsDidFinish(c.placement, c.result);
        EXPECT_EQ(journal.calls, c.calls);
        EXPECT_THAT(mark.Lines(), ElementsAre(c.line));
        const bool interstitial = std::string(c.placement) == "video";
        if (!c.fires) {
            EXPECT_THAT(fired, IsEmpty());
            EXPECT_TRUE(manager->OnInterstitialAdClosed && manager->OnRewardedVideoAdFinished);  // untouched
            continue;
        }
        EXPECT_THAT(fired, ElementsAre((interstitial ? "i " : "") + std::string(c.fires)));
        // The kind's triple is emptied; the other kind's stays.
        EXPECT_FALSE(interstitial ? manager->OnInterstitialAdSkipped : manager->OnRewardedVideoAdSkipped);
        EXPECT_TRUE(interstitial ? manager->OnRewardedVideoAdSkipped : manager->OnInterstitialAdSkipped);
    }
}

// When the second network has nothing, a show request asks it to cache and then falls back to the
// first network. A failure of that cache request can arrive while the first network's advert is
// running, and must not use up its callbacks, or the later finish would reach nobody and a reward
// would be lost.
TEST_F(AdsManagerTest, TheSecondNetworkFailingToCacheDoesNotEndTheFirstNetworksAdvert) {
    for (const bool rewarded : {true, false}) {
        SCOPED_TRACE(rewarded ? "rewarded" : "interstitial");
        fired.clear();
        orvane->ready = {"video", "rewardedVideo"};
        ASSERT_TRUE(rewarded ? manager->ShowRewardedVideo(Note("done"), Note("skip"), Note("fail"))
                             : manager->ShowInterstitial(Note("done"), Note("skip"), Note("fail")));
        // The cache request made while showing the fallback fails.
        const LogMark mark;
        if (rewarded) manager->OnQuillmarkDidFailToLoadRewardedVideoHandler("Default", QuillmarkLoadError::NoAdFound);
        else manager->OnQuillmarkDidFailToLoadInterstitialHandler("Default", QuillmarkLoadError::NoAdFound);
        EXPECT_EQ(mark.Lines().size(), 1u);  // still logged
        EXPECT_THAT(fired, IsEmpty());
        manager->OnOrvaneAdsDidFinish(rewarded ? "rewardedVideo" : "video", ShowResult::Finished);
        EXPECT_THAT(fired, ElementsAre("done"));
    }
}

// The error text is passed through with a full stop added, so "no fill" is logged as "no fill.";
// neither event sends a request to a network.
TEST_F(AdsManagerTest, ErrorAndStartEventsAreLogged) {
    const LogMark mark;
    manager->OnOrvaneAdsDidError("no fill");
    manager->OnOrvaneAdsDidStart("video");
    EXPECT_THAT(mark.Lines(), ElementsAre("[error] ### OnOrvaneAdsDidError ERROR ### no fill.",
                                          "[warning] ### OnOrvaneAdsDidStart ### Ad started."));
    EXPECT_THAT(journal.calls, IsEmpty());
}

// Nothing but the show is recorded: as the second network can serve, it is not asked to cache and
// the first gets no request.
TEST_F(AdsManagerTest, WithBothNetworksHoldingARewardedVideoTheSecondNetworksIsShown) {
    quillmark->hasRewarded = true;
    orvane->ready = {"rewardedVideo"};
    ASSERT_TRUE(manager->ShowRewardedVideo(Note("finish")));
    EXPECT_THAT(journal.calls, ElementsAre("show rewarded Default"));
}

// ---- the menu's view through platform/ads.h ---------------------------------------------------

TEST_F(AdsManagerTest, InstalledAsTheAdsBackendItServesTheMenusCalls) {
    // From here on the Ads functions reach the fixture's manager, so events can be raised on the
    // manager and their effect seen on the menu's side. TearDown takes the backend out again.
    AdsManager::InstallAsAdsBackend();
    EXPECT_FALSE(Ads::IsRewardedVideoReady());
    quillmark->hasRewarded = true;
    orvane->ready = {"banner"};
    EXPECT_TRUE(Ads::IsRewardedVideoReady());
    EXPECT_TRUE(Ads::IsBannerReady());
    int coins = 0;
    // Would pay 100 on completion. The dismissal uses up this request's callbacks, so the sum
    // after the second request completes is 100 and not 200.
    Ads::ShowRewardedVideo([&coins] { coins += 100; });
    manager->OnQuillmarkDidDismissRewardedVideoHandler("Default");  // skipped: pays nothing
    EXPECT_EQ(coins, 0);
    Ads::ShowRewardedVideo([&coins] { coins += 100; });
    manager->OnQuillmarkDidCompleteRewardedVideoHandler("Default", 1);
    EXPECT_EQ(coins, 100);
    journal.calls.clear();
    Ads::ShowBanner();
    Ads::HideBanner();
    EXPECT_THAT(journal.calls, ElementsAre("banner position bottom centre", "show banner banner", "hide banner"));
}

}  // namespace
}  // namespace sa::test
