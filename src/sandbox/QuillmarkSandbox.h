#pragma once
// The second ad network as a local stand-in: interstitials and rewarded videos cache a configured
// delay after they are asked for (or fail to load), a shown one puts a test advert on screen, and the
// player's presses raise the network's notices in a fixed order. Notices reach delegates from Pump.
//   closed after the countdown:  interstitial: close, dismiss;  rewarded video: complete, close, dismiss
//   skipped before the end:      dismiss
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

struct QuillmarkSandboxSettings {
    FillDelay interstitialFill{};
    FillDelay rewardedFill{};
    QuillmarkLoadError noFillError = QuillmarkLoadError::NoAdFound;
    double failAfterSeconds = 1.0;  // when there is no fill, how long until the load fails
    double advertSeconds = 5.0;
    int reward = 1;

    // "sandbox.quillmark.interstitial_delay_s", "rewarded_delay_s", "advert_seconds", "reward".
    static QuillmarkSandboxSettings From(const DeploymentSettings& settings);
};

class QuillmarkSandbox final : public QuillmarkNetwork {
public:
    explicit QuillmarkSandbox(QuillmarkSandboxSettings settings = {});

    void AddDelegate(IQuillmarkDelegate* delegate) override;
    void RemoveDelegate(IQuillmarkDelegate* delegate) override;
    bool HasInterstitial(const std::string& location) const override;
    void CacheInterstitial(const std::string& location) override;
    void ShowInterstitial(const std::string& location) override;
    bool HasRewardedVideo(const std::string& location) const override;
    void CacheRewardedVideo(const std::string& location) override;
    void ShowRewardedVideo(const std::string& location) override;

    void Pump(double now);

    // The player's presses on the advert on screen.
    bool Skip();
    bool Close();
    bool Click();

    const std::optional<SandboxAdvert>& CurrentAdvert() const { return _advert; }
    QuillmarkSandboxSettings& settings() { return _settings; }

private:
    enum class Kind { Interstitial, Rewarded };
    enum class CacheState { None, Caching, Cached };
    struct Cache {
        CacheState state = CacheState::None;
        double dueAt = 0.0;
        bool fails = false;
    };
    using Notice = std::function<void(IQuillmarkDelegate&)>;

    void Request(Kind kind, const std::string& location);
    void Display(Kind kind, const std::string& location);
    void Post(Notice notice);
    void Deliver();
    std::map<std::string, Cache>& CachesOf(Kind kind) { return kind == Kind::Interstitial ? _interstitials : _rewarded; }
    bool Has(Kind kind, const std::string& location) const;

    QuillmarkSandboxSettings _settings;
    std::vector<IQuillmarkDelegate*> _delegates;
    std::map<std::string, Cache> _interstitials;
    std::map<std::string, Cache> _rewarded;
    std::deque<Notice> _queue;
    std::optional<SandboxAdvert> _advert;
    Kind _advertKind = Kind::Interstitial;
    std::string _advertLocation;
    double _now = 0.0;
};

}  // namespace sa::sandbox
