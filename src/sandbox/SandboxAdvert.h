#pragma once
// A test advert one of the sandbox ad networks has on screen: who shows it, for how long, and what
// the player may press yet. The advert view draws it; the network decides what each press means.
#include <string>

namespace sa {
class DeploymentSettings;
}

namespace sa::sandbox {

struct SandboxAdvert {
    std::string network;      // "Orvane Ads" or "Quillmark"
    std::string kind;         // the placement id, or "interstitial" / "rewarded video"
    double shownAt = 0.0;     // seconds on the network's clock
    double length = 5.0;      // the countdown
    bool skippable = true;

    double Remaining(const double now) const { return length - (now - shownAt) > 0.0 ? length - (now - shownAt) : 0.0; }
    bool Over(const double now) const { return Remaining(now) <= 0.0; }
};

// Seconds until a network has an advert: a delay, or never.
struct FillDelay {
    double seconds = 1.0;
    bool never = false;
};

// Reads "key" as seconds; a negative number or the text "never" means no advert ever comes.
FillDelay ReadFillDelay(const DeploymentSettings& settings, const std::string& key, double fallbackSeconds);

}  // namespace sa::sandbox
