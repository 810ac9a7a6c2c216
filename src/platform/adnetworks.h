#pragma once
// The two advertising networks as the ads manager reaches them. The first ("Orvane Ads") serves
// placements by id with a banner; the second ("Quillmark") caches interstitials and rewarded videos
// at a location and tells its delegates sixteen things about them. Until a network is installed the
// default one never has an advert, and every call does nothing.
#include <memory>
#include <string>
#include <string_view>

namespace sa {

// ---- first network ----------------------------------------------------------------------------

enum class ShowResult { Failed, Skipped, Finished };
enum class BannerPosition { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight, Center };

// What the first network tells its listeners, on the main thread.
class IOrvaneAdsListener {
public:
    virtual ~IOrvaneAdsListener() = default;
    virtual void OnReady(const std::string& placementId) = 0;
    virtual void OnDidError(const std::string& message) = 0;
    virtual void OnDidStart(const std::string& placementId) = 0;
    virtual void OnDidFinish(const std::string& placementId, ShowResult result) = 0;
};

class OrvaneAdsNetwork {
public:
    virtual ~OrvaneAdsNetwork() = default;
    virtual void AddListener(IOrvaneAdsListener* /*listener*/) {}  // not owned; remove before it dies
    virtual void RemoveListener(IOrvaneAdsListener* /*listener*/) {}
    virtual void Initialize(const std::string& /*gameId*/, bool /*testMode*/) {}
    virtual bool IsInitialized() const { return false; }
    virtual bool IsReady(const std::string& /*placementId*/) const { return false; }
    virtual void Load(const std::string& /*placementId*/) {}
    virtual void Show(const std::string& /*placementId*/) {}
    virtual void SetBannerPosition(BannerPosition /*position*/) {}
    virtual void ShowBanner(const std::string& /*placementId*/) {}
    virtual void HideBanner() {}  // hides without destroying it
};

// ---- second network ---------------------------------------------------------------------------

// The location both kinds are cached and shown at when the caller names none.
inline constexpr std::string_view kQuillmarkDefaultLocation = "Default";

enum class QuillmarkLoadError { Internal, InternetUnavailable, NetworkFailure, NoAdFound, SessionNotStarted, TooManyConnections };
constexpr std::string_view QuillmarkLoadErrorName(const QuillmarkLoadError error) {
    switch (error) {
        case QuillmarkLoadError::Internal: return "Internal";
        case QuillmarkLoadError::InternetUnavailable: return "InternetUnavailable";
        case QuillmarkLoadError::NetworkFailure: return "NetworkFailure";
        case QuillmarkLoadError::NoAdFound: return "NoAdFound";
        case QuillmarkLoadError::SessionNotStarted: return "SessionNotStarted";
        case QuillmarkLoadError::TooManyConnections: return "TooManyConnections";
    }
    return "Unknown";
}

// The sixteen notices of the second network, on the main thread. The two "Should" questions are
// asked before an advert covers the screen; any delegate answering false stops it.
class IQuillmarkDelegate {
public:
    virtual ~IQuillmarkDelegate() = default;
    virtual bool ShouldDisplayInterstitial(const std::string& location) = 0;
    virtual void DidDisplayInterstitial(const std::string& location) = 0;
    virtual void DidCacheInterstitial(const std::string& location) = 0;
    virtual void DidFailToLoadInterstitial(const std::string& location, QuillmarkLoadError error) = 0;
    virtual void DidDismissInterstitial(const std::string& location) = 0;
    virtual void DidCloseInterstitial(const std::string& location) = 0;
    virtual void DidClickInterstitial(const std::string& location) = 0;
    virtual bool ShouldDisplayRewardedVideo(const std::string& location) = 0;
    virtual void DidDisplayRewardedVideo(const std::string& location) = 0;
    virtual void DidCacheRewardedVideo(const std::string& location) = 0;
    virtual void DidFailToLoadRewardedVideo(const std::string& location, QuillmarkLoadError error) = 0;
    virtual void DidDismissRewardedVideo(const std::string& location) = 0;
    virtual void DidCloseRewardedVideo(const std::string& location) = 0;
    virtual void DidClickRewardedVideo(const std::string& location) = 0;
    virtual void DidCompleteRewardedVideo(const std::string& location, int reward) = 0;
    virtual void WillDisplayVideo(const std::string& location) = 0;
};

class QuillmarkNetwork {
public:
    virtual ~QuillmarkNetwork() = default;
    virtual void AddDelegate(IQuillmarkDelegate* /*delegate*/) {}  // not owned; remove before it dies
    virtual void RemoveDelegate(IQuillmarkDelegate* /*delegate*/) {}
    virtual bool HasInterstitial(const std::string& /*location*/) const { return false; }
    virtual void CacheInterstitial(const std::string& /*location*/) {}
    virtual void ShowInterstitial(const std::string& /*location*/) {}
    virtual bool HasRewardedVideo(const std::string& /*location*/) const { return false; }
    virtual void CacheRewardedVideo(const std::string& /*location*/) {}
    virtual void ShowRewardedVideo(const std::string& /*location*/) {}
};

// The installed networks (none installed: the harmless defaults above).
class AdNetworks {
public:
    static OrvaneAdsNetwork& Orvane() { return *OrvaneSlot(); }
    static QuillmarkNetwork& Quillmark() { return *QuillmarkSlot(); }
    static void InstallOrvane(std::unique_ptr<OrvaneAdsNetwork> network) {
        OrvaneSlot() = network ? std::move(network) : std::make_unique<OrvaneAdsNetwork>();
    }
    static void InstallQuillmark(std::unique_ptr<QuillmarkNetwork> network) {
        QuillmarkSlot() = network ? std::move(network) : std::make_unique<QuillmarkNetwork>();
    }

private:
    static std::unique_ptr<OrvaneAdsNetwork>& OrvaneSlot() {
        static std::unique_ptr<OrvaneAdsNetwork> network = std::make_unique<OrvaneAdsNetwork>();
        return network;
    }
    static std::unique_ptr<QuillmarkNetwork>& QuillmarkSlot() {
        static std::unique_ptr<QuillmarkNetwork> network = std::make_unique<QuillmarkNetwork>();
        return network;
    }
};

}  // namespace sa
