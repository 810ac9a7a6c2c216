#pragma once
// The one place the game talks to its two ad networks: banner from the first network, interstitial
// and rewarded video from the second network first and the first as fallback. Turns the networks'
// events into the outcome callbacks of the show request that is on screen, and keeps both caches full.
#include <functional>
#include <memory>
#include <string>

#include "platform/adnetworks.h"
#include "platform/engine_component.h"
#include "platform/engine_object.h"

namespace sa {

class DeploymentSettings;

class AdsManager : public Component {
public:
    using Callback = std::function<void()>;

    static constexpr bool IS_TEST_MODE = false;
    static constexpr const char* kBannerPlacement = "banner";
    static constexpr const char* kInterstitialPlacement = "video";
    static constexpr const char* kRewardedVideoPlacement = "rewardedVideo";

    AdsManager();
    ~AdsManager() override;

    // The live manager; created on first use (object "AdsManager", kept across scene loads).
    static AdsManager* Instance();
    // The first network's game id ("ads.orvane.game_id", 7 digits) comes from the deployment.
    static void UseSettings(const DeploymentSettings& settings);
    static const std::string& ORVANE_GAME_ID();
    // Makes the ads manager the backend of platform/ads.h.
    static void InstallAsAdsBackend();

    // The banner-ready subscription; the same slot as Ads::OnBannerReady().
    static Callback& OnBannerReady();
    Callback OnInterstitialAdClosed, OnInterstitialAdSkipped, OnInterstitialAdFailed;
    Callback OnRewardedVideoAdFinished, OnRewardedVideoAdSkipped, OnRewardedVideoAdFailed;

    void Awake() override;   // a second manager destroys its object
    Task Start() override;   // initialises both networks and fills their caches
    void OnDestroy() override;

    bool IsBannerReady();
    bool ShowBanner();
    bool HideBanner();
    bool IsInterstitialReady();
    bool ShowInterstitial(Callback p_onClose = {}, Callback p_onSkip = {}, Callback p_onFailed = {});
    bool IsRewardedVideoReady();
    bool ShowRewardedVideo(Callback p_onFinish = {}, Callback p_onSkip = {}, Callback p_onFailed = {});

    // First network's events.
    void OnOrvaneAdsReady(const std::string& p_placementId);
    void OnOrvaneAdsDidFinish(const std::string& p_placementId, ShowResult p_result);
    void OnOrvaneAdsDidError(const std::string& p_message);
    void OnOrvaneAdsDidStart(const std::string& p_placementId);

    // Second network's events.
    bool OnQuillmarkShouldDisplayInterstitialHandler(const std::string& p_location);
    void OnQuillmarkDidDisplayInterstitialHandler(const std::string& p_location);
    void OnQuillmarkDidCacheInterstitialHandler(const std::string& p_location);
    void OnQuillmarkDidFailToLoadInterstitialHandler(const std::string& p_location, QuillmarkLoadError p_error);
    void OnQuillmarkDidDismissInterstitialHandler(const std::string& p_location);
    void OnQuillmarkDidCloseInterstitialHandler(const std::string& p_location);
    void OnQuillmarkDidClickInterstitialHandler(const std::string& p_location);
    bool OnQuillmarkShouldDisplayRewardedVideoHandler(const std::string& p_location);
    void OnQuillmarkDidDisplayRewardedVideoHandler(const std::string& p_location);
    void OnQuillmarkDidCacheRewardedVideoHandler(const std::string& p_location);
    void OnQuillmarkDidFailToLoadRewardedVideoHandler(const std::string& p_location, QuillmarkLoadError p_error);
    void OnQuillmarkDidDismissRewardedVideoHandler(const std::string& p_location);
    void OnQuillmarkDidCloseRewardedVideoHandler(const std::string& p_location);
    void OnQuillmarkDidClickRewardedVideoHandler(const std::string& p_location);
    void OnQuillmarkDidCompleteRewardedVideoHandler(const std::string& p_location, int p_reward);
    void OnQuillmarkWillDisplayVideoHandler(const std::string& p_location);

private:
    struct Relay;
    enum class Kind { Interstitial, RewardedVideo };
    enum class Outcome { Done, Skipped, Failed };
    enum class Network { None, First, Second };

    void EmptyTriple(Kind kind);
    void StoreTriple(Kind kind, Callback done, Callback skipped, Callback failed, Network shownBy = Network::None);
    // Takes the kind's triple out (emptying it) and runs the one callback of the outcome, when the
    // triple belongs to an advert of that network.
    void Conclude(Kind kind, Outcome outcome, Network from);
    void CacheOnSecondNetwork(Kind kind);

    static Ref<AdsManager> _instance;
    std::unique_ptr<Relay> _relay;
    Network _interstitialFrom = Network::None;  // whose advert the stored triple waits for
    Network _rewardedFrom = Network::None;
    bool _listening = false;
};

}  // namespace sa
