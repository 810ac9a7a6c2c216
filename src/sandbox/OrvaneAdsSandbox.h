#pragma once
// The first ad network as a local stand-in: placements become ready a configured delay after a load
// (or never), a shown placement puts a test advert on screen with its countdown, and the player's
// skip or close (or a scripted failure) ends it with its result. Notices reach listeners from Pump.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/adnetworks.h"
#include "sandbox/SandboxAdvert.h"

namespace sa {
class DeploymentSettings;
}

namespace sa::sandbox {

struct OrvaneSandboxSettings {
    std::map<std::string, FillDelay> fill;  // by placement id; a placement not named gets `otherFill`
    FillDelay otherFill{};
    double advertSeconds = 5.0;
    bool showFails = false;                 // every advert ends at once as failed

    // "sandbox.orvane.<placement>_delay_s" for banner, video and rewardedVideo; advert_seconds;
    // show_fails.
    static OrvaneSandboxSettings From(const DeploymentSettings& settings);
};

class OrvaneAdsSandbox final : public OrvaneAdsNetwork {
public:
    explicit OrvaneAdsSandbox(OrvaneSandboxSettings settings = {});

    void AddListener(IOrvaneAdsListener* listener) override;
    void RemoveListener(IOrvaneAdsListener* listener) override;
    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsInitialized() const override { return _initialized; }
    bool IsReady(const std::string& placementId) const override;
    void Load(const std::string& placementId) override;
    void Show(const std::string& placementId) override;
    void SetBannerPosition(BannerPosition position) override { _bannerPosition = position; }
    void ShowBanner(const std::string& placementId) override;
    void HideBanner() override { _bannerShown = false; }

    // Moves the clock on, readies loads that are due, and delivers queued notices.
    void Pump(double now);

    // The player's presses on the test advert. Skip works while the countdown runs; close once it ended.
    bool Skip();
    bool Close();
    // Ends the advert on screen as failed (a broken creative).
    bool Fail();

    const std::optional<SandboxAdvert>& CurrentAdvert() const { return _advert; }
    bool BannerShown() const { return _bannerShown; }
    BannerPosition bannerPosition() const { return _bannerPosition; }
    bool testMode() const { return _testMode; }
    double now() const { return _now; }
    OrvaneSandboxSettings& settings() { return _settings; }

private:
    enum class PlacementState { NotLoaded, Loading, Ready };
    struct Placement {
        PlacementState state = PlacementState::NotLoaded;
        double readyAt = 0.0;
    };

    FillDelay FillOf(const std::string& placementId) const;
    void Finish(ShowResult result);
    void Post(std::function<void(IOrvaneAdsListener&)> notice);

    OrvaneSandboxSettings _settings;
    std::vector<IOrvaneAdsListener*> _listeners;
    std::map<std::string, Placement> _placements;
    std::deque<std::function<void(IOrvaneAdsListener&)>> _queue;
    std::optional<SandboxAdvert> _advert;
    std::string _advertPlacement;
    BannerPosition _bannerPosition = BannerPosition::BottomCenter;
    double _now = 0.0;
    bool _initialized = false;
    bool _testMode = false;
    bool _bannerShown = false;
};

}  // namespace sa::sandbox
