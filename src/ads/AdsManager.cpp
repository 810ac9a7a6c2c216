/*
 * Routes the game's advert calls to two networks and turns the networks' events back into one
 * callback per request. Banners come from the first network alone; for interstitials and rewarded
 * videos the second network is asked first and the first is the fallback. A show call stores its
 * three callbacks together with the network that shows the advert, the Relay passes events to the
 * manager's handlers, and Conclude runs the callback that fits the outcome if the event comes from
 * that same network. Start reads the game id, so UseSettings has to run before it.
 */
#include "ads/AdsManager.h"

#include <cctype>

#include "core/DeploymentSettings.h"
#include "core/Log.h"
#include "platform/ads.h"
#include "platform/engine.h"

namespace sa {

Ref<AdsManager> AdsManager::_instance;

namespace {

// The local static is built on the first call, so the slot exists even if UseSettings runs before
// this file's globals are initialised.
std::string& GameIdSlot() {
    static std::string id;
    return id;
}

// Accepts exactly seven digits: "1234567" passes, "123456" fails on its length and "12345a7" on
// its sixth character. An empty id fails too, which is why UseSettings tests for it separately.
bool IsSevenDigits(const std::string& id) {
    if (id.size() != 7) return false;
    for (const char c : id) {
        // isdigit is undefined for negative values other than EOF, and a plain char may be
        // negative for bytes above 127, hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Caching, asking and showing on the second network all pass this one location and must keep
// agreeing on it.
const std::string kDefaultLocation(kQuillmarkDefaultLocation);

// The texts and names that differ between the two kinds of full-screen advert.
struct KindTexts {
    const char* placement;
    // Logged by the readiness check when neither network has an advert; noneShow is the same case
    // in the show call.
    const char* noneReady;
    const char* noneShow;
    // "second" and "first" in these two names mean the network, not the order of showing.
    const char* secondShown;
    const char* firstShown;
};

// The values are matched to KindTexts by position, and since all are plain strings a swapped pair
// would still compile.
constexpr KindTexts kInterstitialTexts{
    AdsManager::kInterstitialPlacement,
    "### IsInterstitialReady ### No interstitial ads to show at the moment!",
    "### ShowInterstitial ### No interstitial ads to show at the moment!",
    "### ShowInterstitial ### Showing interstitial from Quillmark.",
    "### ShowInterstitial ### Showing interstitial from Orvane Ads.",
};
constexpr KindTexts kRewardedTexts{
    AdsManager::kRewardedVideoPlacement,
    "### IsRewardedVideoReady ### No rewarded video ads to show at the moment!",
    "### ShowRewardedVideo ### No rewarded video ads to show at the moment!",
    "### ShowRewardedVideo ### Showing rewarded video from Quillmark.",
    "### ShowRewardedVideo ### Showing rewarded video from Orvane Ads.",
};

// The ads manager behind platform/ads.h: the menu's calls, with only the finish callback.
class ManagerBackend final : public AdsBackend {
public:
    bool IsBannerReady() override { return AdsManager::Instance()->IsBannerReady(); }
    // The manager's bool is dropped here, so a caller through Ads is not told when there was no
    // banner to show.
    void ShowBanner() override { AdsManager::Instance()->ShowBanner(); }
    void HideBanner() override { AdsManager::Instance()->HideBanner(); }
    bool IsRewardedVideoReady() override { return AdsManager::Instance()->IsRewardedVideoReady(); }
    // The skip and failure callbacks keep their empty defaults, so only a finished video calls
    // back. When no video can be shown, onFinished is discarded without being run.
    void ShowRewardedVideo(std::function<void()> onFinished) override {
        AdsManager::Instance()->ShowRewardedVideo(std::move(onFinished));
    }
};

}  // namespace

// Hears both networks and hands each notice to the manager's handler of the same meaning.
struct AdsManager::Relay final : IOrvaneAdsListener, IQuillmarkDelegate {
    // Holds a plain reference; the manager owns the relay through _relay, so the relay does not
    // outlive it.
    explicit Relay(AdsManager& m) : manager(m) {}
    AdsManager& manager;

    void OnReady(const std::string& id) override { manager.OnOrvaneAdsReady(id); }
    void OnDidError(const std::string& message) override { manager.OnOrvaneAdsDidError(message); }
    void OnDidStart(const std::string& id) override { manager.OnOrvaneAdsDidStart(id); }
    void OnDidFinish(const std::string& id, const ShowResult r) override { manager.OnOrvaneAdsDidFinish(id, r); }

    bool ShouldDisplayInterstitial(const std::string& l) override { return manager.OnQuillmarkShouldDisplayInterstitialHandler(l); }
    void DidDisplayInterstitial(const std::string& l) override { manager.OnQuillmarkDidDisplayInterstitialHandler(l); }
    void DidCacheInterstitial(const std::string& l) override { manager.OnQuillmarkDidCacheInterstitialHandler(l); }
    void DidFailToLoadInterstitial(const std::string& l, const QuillmarkLoadError e) override {
        manager.OnQuillmarkDidFailToLoadInterstitialHandler(l, e);
    }
    void DidDismissInterstitial(const std::string& l) override { manager.OnQuillmarkDidDismissInterstitialHandler(l); }
    void DidCloseInterstitial(const std::string& l) override { manager.OnQuillmarkDidCloseInterstitialHandler(l); }
    void DidClickInterstitial(const std::string& l) override { manager.OnQuillmarkDidClickInterstitialHandler(l); }
    bool ShouldDisplayRewardedVideo(const std::string& l) override { return manager.OnQuillmarkShouldDisplayRewardedVideoHandler(l); }
    void DidDisplayRewardedVideo(const std::string& l) override { manager.OnQuillmarkDidDisplayRewardedVideoHandler(l); }
    void DidCacheRewardedVideo(const std::string& l) override { manager.OnQuillmarkDidCacheRewardedVideoHandler(l); }
    void DidFailToLoadRewardedVideo(const std::string& l, const QuillmarkLoadError e) override {
        manager.OnQuillmarkDidFailToLoadRewardedVideoHandler(l, e);
    }
    void DidDismissRewardedVideo(const std::string& l) override { manager.OnQuillmarkDidDismissRewardedVideoHandler(l); }
    void DidCloseRewardedVideo(const std::string& l) override { manager.OnQuillmarkDidCloseRewardedVideoHandler(l); }
    void DidClickRewardedVideo(const std::string& l) override { manager.OnQuillmarkDidClickRewardedVideoHandler(l); }
    void DidCompleteRewardedVideo(const std::string& l, const int reward) override {
        manager.OnQuillmarkDidCompleteRewardedVideoHandler(l, reward);
    }
    void WillDisplayVideo(const std::string& l) override { manager.OnQuillmarkWillDisplayVideoHandler(l); }
};

// The manager is still under construction here, which is fine because the relay only stores the
// reference.
AdsManager::AdsManager() : _relay(std::make_unique<Relay>(*this)) {}

// Defined here because unique_ptr needs the complete Relay to delete it, and the header only
// declares that type.
AdsManager::~AdsManager() = default;

AdsManager* AdsManager::Instance() {
    if (!_instance) {
        GameObject& go = GameObject::Create("AdsManager");
        go.AddComponent<AdsManager>();  // Awake makes it the live manager
    }
    // The result is read from _instance, not from AddComponent, so it depends on Awake having set
    // it by now.
    return _instance.get();
}

// A malformed id is logged and cleared, which leaves the same state as no id at all: Start then
// skips initialising the first network. Each call replaces the earlier id, also with an empty one.
void AdsManager::UseSettings(const DeploymentSettings& settings) {
    std::string id = settings.GetString("ads.orvane.game_id");
    if (!id.empty() && !IsSevenDigits(id)) {
        log::Error("!!! AdsManager ERROR !!! The first ad network's game id must be 7 digits; adverts stay off.");
        id.clear();
    }
    GameIdSlot() = std::move(id);
}

// Returns the slot itself, so a held reference sees the value of a later UseSettings call.
const std::string& AdsManager::ORVANE_GAME_ID() { return GameIdSlot(); }

// The backend has no state of its own and looks the manager up on each call, so the first advert
// call may be what creates the manager.
void AdsManager::InstallAsAdsBackend() { Ads::Install(std::make_unique<ManagerBackend>()); }

// Returned by reference so that an assignment lands in the slot OnOrvaneAdsReady reads.
AdsManager::Callback& AdsManager::OnBannerReady() { return Ads::OnBannerReady(); }

void AdsManager::Awake() {
    // The first manager keeps the role. A later one destroys its whole object and returns before
    // it can replace _instance.
    if (_instance && _instance.get() != this) {
        Destroy(&gameObject());
        return;
    }
    _instance = this;
    DontDestroyOnLoad(gameObject());
}

Task AdsManager::Start() {
    // A manager that lost the role in Awake registers nothing; its _listening stays false, so
    // OnDestroy has nothing to undo.
    if (_instance.get() != this) return {};
    OrvaneAdsNetwork& first = AdNetworks::Orvane();
    // Registered before Initialize and Load so that events they raise reach the manager, and
    // registered even without a game id so that OnDestroy can treat both networks alike.
    first.AddListener(_relay.get());
    if (ORVANE_GAME_ID().empty()) {
        // No id is a deployment's choice, not a fault: the network is left alone rather than made to fail.
        log::Info("### AdsManager ### No game id is set for the first ad network: its adverts stay off.");
    } else {
        first.Initialize(ORVANE_GAME_ID(), IS_TEST_MODE);
        for (const char* placement : {kBannerPlacement, kInterstitialPlacement, kRewardedVideoPlacement}) first.Load(placement);
    }
    QuillmarkNetwork& second = AdNetworks::Quillmark();
    // The second network does not depend on the game id, so interstitials and rewarded videos can
    // still come from it when the first is off.
    second.AddDelegate(_relay.get());
    second.CacheInterstitial(kDefaultLocation);
    second.CacheRewardedVideo(kDefaultLocation);
    // Set once both registrations are made; OnDestroy takes it as the sign that there are two to
    // remove.
    _listening = true;
    return {};
}

// The networks hold a raw pointer to the relay, which dies with the manager, so both must drop it
// first. Clearing the flag makes a repeated call harmless.
void AdsManager::OnDestroy() {
    if (!_listening) return;
    AdNetworks::Orvane().RemoveListener(_relay.get());
    AdNetworks::Quillmark().RemoveDelegate(_relay.get());
    _listening = false;
}

// ---- banner -----------------------------------------------------------------------------------

bool AdsManager::IsBannerReady() {
    OrvaneAdsNetwork& first = AdNetworks::Orvane();
    if (first.IsReady(kBannerPlacement)) return true;
    // A miss also asks for a load, so a caller that keeps polling gets the cache refilled; this
    // call still answers false.
    first.Load(kBannerPlacement);
    log::Warning("### IsBannerReady ### No banners to show at the moment!");
    return false;
}

bool AdsManager::ShowBanner() {
    OrvaneAdsNetwork& first = AdNetworks::Orvane();
    // Unlike IsBannerReady, a miss here only logs and requests no load.
    if (!first.IsReady(kBannerPlacement)) {
        log::Warning("### ShowBanner ### No banners to show at the moment!");
        return false;
    }
    log::Warning("### ShowBanner ### Showing banner from Orvane Ads.");
    first.SetBannerPosition(BannerPosition::BottomCenter);
    first.ShowBanner(kBannerPlacement);
    return true;
}

bool AdsManager::HideBanner() {
    OrvaneAdsNetwork& first = AdNetworks::Orvane();
    if (!first.IsReady(kBannerPlacement)) {
        log::Warning("### HideBanner ### No banners to hide at the moment!");
        return false;
    }
    log::Warning("### HideBanner ### Hiding banner from Orvane Ads.");
    first.HideBanner();
    return true;
}

// ---- interstitial and rewarded video ----------------------------------------------------------

namespace {
// True asks about rewarded videos, false about interstitials.
bool SecondHas(const bool rewarded) {
    QuillmarkNetwork& second = AdNetworks::Quillmark();
    return rewarded ? second.HasRewardedVideo(kDefaultLocation) : second.HasInterstitial(kDefaultLocation);
}
}  // namespace

// Only starts the request. Its result comes back later through the cached or failed-to-load
// handlers, and a failure goes on to Conclude, which checks whose advert is waiting.
void AdsManager::CacheOnSecondNetwork(const Kind kind) {
    QuillmarkNetwork& second = AdNetworks::Quillmark();
    if (kind == Kind::RewardedVideo) {
        second.CacheRewardedVideo(kDefaultLocation);
    } else {
        second.CacheInterstitial(kDefaultLocation);
    }
}

bool AdsManager::IsInterstitialReady() {
    if (SecondHas(false)) return true;
    OrvaneAdsNetwork& first = AdNetworks::Orvane();
    if (first.IsReady(kInterstitialPlacement)) {
        // The fallback can serve now, but the second network is asked to refill so that it can be
        // preferred again next time.
        CacheOnSecondNetwork(Kind::Interstitial);
        return true;
    }
    log::Warning(kInterstitialTexts.noneReady);
    // Neither network has an advert, so both are asked for one and a later call may succeed.
    first.Load(kInterstitialPlacement);
    CacheOnSecondNetwork(Kind::Interstitial);
    return false;
}

bool AdsManager::IsRewardedVideoReady() {
    if (SecondHas(true)) return true;
    OrvaneAdsNetwork& first = AdNetworks::Orvane();
    // Same order as for interstitials: the fallback counts as ready, and the second network is
    // asked to refill meanwhile.
    if (first.IsReady(kRewardedVideoPlacement)) {
        CacheOnSecondNetwork(Kind::RewardedVideo);
        return true;
    }
    log::Warning(kRewardedTexts.noneReady);
    first.Load(kRewardedVideoPlacement);
    CacheOnSecondNetwork(Kind::RewardedVideo);
    return false;
}

bool AdsManager::ShowInterstitial(Callback p_onClose, Callback p_onSkip, Callback p_onFailed) {
    // The earlier request's callbacks are dropped first, without being run, so a late event from
    // that advert cannot reach them even if nothing is shown now.
    EmptyTriple(Kind::Interstitial);
    if (SecondHas(false)) {
        log::Warning(kInterstitialTexts.secondShown);
        // Stored before the show call, because an event raised during it must already find the
        // callbacks and the network they wait for.
        StoreTriple(Kind::Interstitial, std::move(p_onClose), std::move(p_onSkip), std::move(p_onFailed), Network::Second);
        AdNetworks::Quillmark().ShowInterstitial(kDefaultLocation);
        return true;
    }
    OrvaneAdsNetwork& first = AdNetworks::Orvane();
    if (!first.IsReady(kInterstitialPlacement)) {
        // The new callbacks are not stored on this path and will not run; the false result is the
        // caller's only notice.
        log::Warning(kInterstitialTexts.noneShow);
        first.Load(kInterstitialPlacement);
        CacheOnSecondNetwork(Kind::Interstitial);
        return false;
    }
    log::Warning(kInterstitialTexts.firstShown);
    // At this point the triple is empty and belongs to no network, and next it belongs to the
    // first, so a failed refill on the second network cannot end this request.
    CacheOnSecondNetwork(Kind::Interstitial);
    StoreTriple(Kind::Interstitial, std::move(p_onClose), std::move(p_onSkip), std::move(p_onFailed), Network::First);
    first.Show(kInterstitialPlacement);
    return true;
}

bool AdsManager::ShowRewardedVideo(Callback p_onFinish, Callback p_onSkip, Callback p_onFailed) {
    // As in ShowInterstitial, the old callbacks go before either network is asked, so a false
    // result leaves none waiting.
    EmptyTriple(Kind::RewardedVideo);
    if (SecondHas(true)) {
        log::Warning(kRewardedTexts.secondShown);
        // With the second network, p_onFinish runs on its completed event and not on its close
        // event.
        StoreTriple(Kind::RewardedVideo, std::move(p_onFinish), std::move(p_onSkip), std::move(p_onFailed), Network::Second);
        AdNetworks::Quillmark().ShowRewardedVideo(kDefaultLocation);
        return true;
    }
    OrvaneAdsNetwork& first = AdNetworks::Orvane();
    if (!first.IsReady(kRewardedVideoPlacement)) {
        log::Warning(kRewardedTexts.noneShow);
        first.Load(kRewardedVideoPlacement);
        CacheOnSecondNetwork(Kind::RewardedVideo);
        return false;
    }
    log::Warning(kRewardedTexts.firstShown);
    CacheOnSecondNetwork(Kind::RewardedVideo);
    // Marks the first network as the one awaited; from here only its finish event can settle this
    // request.
    StoreTriple(Kind::RewardedVideo, std::move(p_onFinish), std::move(p_onSkip), std::move(p_onFailed), Network::First);
    first.Show(kRewardedVideoPlacement);
    return true;
}

// The omitted network defaults to None, which no handler passes to Conclude, so events are ignored
// until the next triple is stored.
void AdsManager::EmptyTriple(const Kind kind) { StoreTriple(kind, {}, {}, {}); }

// The owner and its three callbacks are replaced together, so they always describe the same
// request. Callbacks still waiting are overwritten, not called.
void AdsManager::StoreTriple(const Kind kind, Callback done, Callback skipped, Callback failed, const Network shownBy) {
    (kind == Kind::Interstitial ? _interstitialFrom : _rewardedFrom) = shownBy;
    if (kind == Kind::Interstitial) {
        OnInterstitialAdClosed = std::move(done);
        OnInterstitialAdSkipped = std::move(skipped);
        OnInterstitialAdFailed = std::move(failed);
    } else {
        OnRewardedVideoAdFinished = std::move(done);
        OnRewardedVideoAdSkipped = std::move(skipped);
        OnRewardedVideoAdFailed = std::move(failed);
    }
}

// Settles a request at most once. For example, a rewarded video shown by the first network sets
// _rewardedFrom to First; a load failure from Second returns early with the triple untouched, and
// the later finish event from First runs the done callback.
void AdsManager::Conclude(const Kind kind, const Outcome outcome, const Network from) {
    const bool interstitial = kind == Kind::Interstitial;
    // A fallback advert from the first network is not ended by the second network failing to fill
    // its cache meanwhile (nor the other way round): the player would lose a reward really earned.
    if ((interstitial ? _interstitialFrom : _rewardedFrom) != from) return;
    // The triple is emptied before the callback runs, so a callback that asks for the next advert
    // keeps the callbacks it stores.
    Callback done = std::move(interstitial ? OnInterstitialAdClosed : OnRewardedVideoAdFinished);
    Callback skipped = std::move(interstitial ? OnInterstitialAdSkipped : OnRewardedVideoAdSkipped);
    Callback failed = std::move(interstitial ? OnInterstitialAdFailed : OnRewardedVideoAdFailed);
    // A moved-from std::function has an unspecified value, so the members are emptied explicitly.
    // The owner becomes None as well, so a repeated event for the same advert runs nothing.
    EmptyTriple(kind);
    const Callback& chosen = outcome == Outcome::Done ? done : outcome == Outcome::Skipped ? skipped : failed;
    // The show calls default their callbacks to empty; such an outcome runs nothing, yet the
    // triple is used up.
    if (chosen) chosen();
}

// ---- first network's events -------------------------------------------------------------------

void AdsManager::OnOrvaneAdsReady(const std::string& p_placementId) {
    log::Warning("### OnOrvaneAdsReady ### Ad with placement ID \"{}\" is ready.", p_placementId);
    if (p_placementId != kBannerPlacement) return;
    // Calls a copy, so a subscriber that replaces or clears the slot while running does not
    // destroy the function being executed.
    if (const Callback subscriber = OnBannerReady()) subscriber();
}

void AdsManager::OnOrvaneAdsDidFinish(const std::string& p_placementId, const ShowResult p_result) {
    const bool interstitial = p_placementId == kInterstitialPlacement;
    const bool rewarded = p_placementId == kRewardedVideoPlacement;
    // Any other placement, the banner included, also ends up as RewardedVideo here, so kind may be
    // used only behind the check of interstitial or rewarded in each case.
    const Kind kind = interstitial ? Kind::Interstitial : Kind::RewardedVideo;
    switch (p_result) {
        case ShowResult::Failed:
            log::Error("### OnOrvaneAdsDidFinish ERROR ### The ad did not finish due to an error.");
            if (interstitial || rewarded) Conclude(kind, Outcome::Failed, Network::First);
            break;
        case ShowResult::Skipped:
            log::Warning("### OnOrvaneAdsDidFinish ### User has skipped the ad.");
            if (interstitial || rewarded) {
                // The reload is requested before the callback runs, so a callback that asks for
                // the next advert finds the load already under way.
                AdNetworks::Orvane().Load(p_placementId);
                Conclude(kind, Outcome::Skipped, Network::First);
            }
            break;
        case ShowResult::Finished:
            log::Warning("### OnOrvaneAdsDidFinish ### User has closed the ad.");
            if (interstitial || rewarded) {
                AdNetworks::Orvane().Load(p_placementId);
                // Done means the closed callback for an interstitial and the finished callback for
                // a rewarded video.
                Conclude(kind, Outcome::Done, Network::First);
            }
            break;
    }
}

// The message names no placement, so it cannot be tied to a request; waiting callbacks are left as
// they are.
void AdsManager::OnOrvaneAdsDidError(const std::string& p_message) {
    log::Error("### OnOrvaneAdsDidError ERROR ### {}.", p_message);
}

void AdsManager::OnOrvaneAdsDidStart(const std::string& /*p_placementId*/) {
    log::Warning("### OnOrvaneAdsDidStart ### Ad started.");
}

// ---- second network's events ------------------------------------------------------------------

bool AdsManager::OnQuillmarkShouldDisplayInterstitialHandler(const std::string&) { return true; }
void AdsManager::OnQuillmarkDidDisplayInterstitialHandler(const std::string&) {}
void AdsManager::OnQuillmarkDidCacheInterstitialHandler(const std::string&) {}

void AdsManager::OnQuillmarkDidFailToLoadInterstitialHandler(const std::string&, const QuillmarkLoadError p_error) {
    log::Error("### OnQuillmarkDidFailToLoadInterstitialHandler ERROR ### {}.", QuillmarkLoadErrorName(p_error));
    // Has an effect only while the stored interstitial callbacks wait for the second network;
    // otherwise Conclude returns at once.
    Conclude(Kind::Interstitial, Outcome::Failed, Network::Second);
}

void AdsManager::OnQuillmarkDidDismissInterstitialHandler(const std::string&) {
    log::Warning("### OnQuillmarkDidDismissInterstitialHandler ### User has skipped the ad.");
    // Whichever of dismiss and close arrives first takes the triple; with no new request in
    // between, the other finds it empty.
    Conclude(Kind::Interstitial, Outcome::Skipped, Network::Second);
}

void AdsManager::OnQuillmarkDidCloseInterstitialHandler(const std::string&) {
    log::Warning("### OnQuillmarkDidCloseInterstitialHandler ### User has closed the ad.");
    CacheOnSecondNetwork(Kind::Interstitial);
    Conclude(Kind::Interstitial, Outcome::Done, Network::Second);
}

void AdsManager::OnQuillmarkDidClickInterstitialHandler(const std::string&) {}
// The Relay returns this answer to the network; a constant true means the manager holds no video
// back.
bool AdsManager::OnQuillmarkShouldDisplayRewardedVideoHandler(const std::string&) { return true; }
void AdsManager::OnQuillmarkDidDisplayRewardedVideoHandler(const std::string&) {}
void AdsManager::OnQuillmarkDidCacheRewardedVideoHandler(const std::string&) {}

void AdsManager::OnQuillmarkDidFailToLoadRewardedVideoHandler(const std::string&, const QuillmarkLoadError p_error) {
    log::Error("### OnQuillmarkDidFailToLoadRewardedVideoHandler ERROR ### {}.", QuillmarkLoadErrorName(p_error));
    Conclude(Kind::RewardedVideo, Outcome::Failed, Network::Second);
}

void AdsManager::OnQuillmarkDidDismissRewardedVideoHandler(const std::string&) {
    log::Warning("### OnQuillmarkDidDismissRewardedVideoHandler ### User has skipped the ad.");
    CacheOnSecondNetwork(Kind::RewardedVideo);
    Conclude(Kind::RewardedVideo, Outcome::Skipped, Network::Second);
}

// A close does not settle the request: completion gives Done and dismissal gives Skipped. Treating
// it as Done would run the finish callback for a video that was not completed.
void AdsManager::OnQuillmarkDidCloseRewardedVideoHandler(const std::string&) {}
void AdsManager::OnQuillmarkDidClickRewardedVideoHandler(const std::string&) {}

// The reward amount is ignored; what the player earns is up to the finish callback.
void AdsManager::OnQuillmarkDidCompleteRewardedVideoHandler(const std::string&, const int /*p_reward*/) {
    log::Warning("### OnQuillmarkDidCompleteRewardedVideoHandler ### User has closed the ad.");
    CacheOnSecondNetwork(Kind::RewardedVideo);
    Conclude(Kind::RewardedVideo, Outcome::Done, Network::Second);
}

void AdsManager::OnQuillmarkWillDisplayVideoHandler(const std::string&) {}

}  // namespace sa
