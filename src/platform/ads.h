#pragma once
// Adverts as the menu and the loaders reach them: banner readiness and display, rewarded videos with
// an optional finish callback, and the banner-ready event slot. A backend (the ads manager, a test
// double) is installed at start-up; until then nothing is ever ready and nothing is shown.
#include <functional>
#include <memory>

namespace sa {

// Where the ad networks put a banner: centred on the bottom edge of the screen's safe part, raised by
// a small gap, in the canvas units of a 1280 x 720 landscape or 720 x 1280 portrait arrangement.
// Screens keep their controls out of it.
struct BannerSlot {
    static constexpr float kLandscapeWidth = 728.0f;
    static constexpr float kLandscapeHeight = 90.0f;
    static constexpr float kPortraitWidth = 640.0f;
    static constexpr float kPortraitHeight = 90.0f;
    static constexpr float kBottomGap = 6.0f;
};

class AdsBackend {
public:
    virtual ~AdsBackend() = default;
    virtual bool IsBannerReady() { return false; }
    virtual void ShowBanner() {}
    virtual void HideBanner() {}
    virtual bool IsRewardedVideoReady() { return false; }
    // Runs onFinished only when the player watched the video to its end.
    virtual void ShowRewardedVideo(std::function<void()> /*onFinished*/) {}
};

class Ads {
public:
    static bool IsBannerReady() { return Backend().IsBannerReady(); }
    static void ShowBanner() { Backend().ShowBanner(); }
    static void HideBanner() { Backend().HideBanner(); }
    static bool IsRewardedVideoReady() { return Backend().IsRewardedVideoReady(); }
    static void ShowRewardedVideo(std::function<void()> p_onFinished) { Backend().ShowRewardedVideo(std::move(p_onFinished)); }

    // Raised by the backend when a banner becomes ready; callers set it or clear it.
    static std::function<void()>& OnBannerReady() {
        static std::function<void()> slot;
        return slot;
    }

    // Replaces the backend (none: back to the harmless default).
    static void Install(std::unique_ptr<AdsBackend> backend) { Slot() = backend ? std::move(backend) : std::make_unique<AdsBackend>(); }
    static AdsBackend& Backend() { return *Slot(); }

private:
    static std::unique_ptr<AdsBackend>& Slot() {
        static std::unique_ptr<AdsBackend> backend = std::make_unique<AdsBackend>();
        return backend;
    }
};

}  // namespace sa
