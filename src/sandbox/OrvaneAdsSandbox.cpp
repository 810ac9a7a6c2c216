/*
 * Simulates an advert client on a clock that its caller advances through Pump. After Initialize,
 * Load starts a placement's wait, Pump makes it ready once the wait is over, and Show opens the
 * single advert, which Skip, Close or Fail ends. Listener notices are queued and go out from Pump
 * in the order they were posted.
 */
#include "sandbox/OrvaneAdsSandbox.h"

#include <algorithm>

#include "core/DeploymentSettings.h"
#include "core/Log.h"

namespace sa::sandbox {

OrvaneSandboxSettings OrvaneSandboxSettings::From(const DeploymentSettings& settings) {
    OrvaneSandboxSettings s;
    for (const char* placement : {"banner", "video", "rewardedVideo"}) {
        // Each placement has its own key, such as "sandbox.orvane.banner_delay_s".
        s.fill[placement] = ReadFillDelay(settings, std::string("sandbox.orvane.") + placement + "_delay_s", 1.0);
    }
    s.advertSeconds = settings.GetReal("sandbox.orvane.advert_seconds", 5.0);
    s.showFails = settings.GetBool("sandbox.orvane.show_fails", false);
    return s;
}

OrvaneAdsSandbox::OrvaneAdsSandbox(OrvaneSandboxSettings settings) : _settings(std::move(settings)) {}

void OrvaneAdsSandbox::AddListener(IOrvaneAdsListener* listener) {
    // Registering the same listener twice has no effect, so it hears each notice once.
    if (listener && std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end()) {
        _listeners.push_back(listener);
    }
}

void OrvaneAdsSandbox::RemoveListener(IOrvaneAdsListener* listener) { std::erase(_listeners, listener); }

void OrvaneAdsSandbox::Initialize(const std::string& gameId, const bool testMode) {
    // The game id is a deployment value: checked, never logged.
    if (gameId.size() != 7) {
        // The error goes out with the next Pump, and _initialized stays as it was.
        Post([](IOrvaneAdsListener& l) { l.OnDidError("initialisation failed: the game id is not 7 digits"); });
        return;
    }
    _initialized = true;
    _testMode = testMode;
}

FillDelay OrvaneAdsSandbox::FillOf(const std::string& placementId) const {
    const auto it = _settings.fill.find(placementId);
    return it != _settings.fill.end() ? it->second : _settings.otherFill;
}

bool OrvaneAdsSandbox::IsReady(const std::string& placementId) const {
    const auto it = _placements.find(placementId);
    return it != _placements.end() && it->second.state == PlacementState::Ready;
}

void OrvaneAdsSandbox::Load(const std::string& placementId) {
    if (!_initialized) return;  // loads before initialisation are dropped, as the real client does
    Placement& p = _placements[placementId];
    // A placement that is loading or ready is left alone, so repeated loads do not push its ready
    // time back.
    if (p.state != PlacementState::NotLoaded) return;
    const FillDelay fill = FillOf(placementId);
    // The placement stays not loaded and no notice is posted, so a caller waiting for OnReady gets
    // nothing.
    if (fill.never) return;
    p.state = PlacementState::Loading;
    // Counts from the last pumped time: with _now at 10 and a fill of 1 s, the first Pump at 11 or
    // later makes it ready.
    p.readyAt = _now + fill.seconds;
}

void OrvaneAdsSandbox::Show(const std::string& placementId) {
    // A refused show reports a failed finish with no start before it, and leaves the placement's
    // state unchanged.
    if (!IsReady(placementId) || _advert) {
        Post([placementId](IOrvaneAdsListener& l) { l.OnDidFinish(placementId, ShowResult::Failed); });
        return;
    }
    // Showing uses up the fill, so the placement needs another Load; the banner stays ready.
    if (placementId != "banner") _placements[placementId].state = PlacementState::NotLoaded;
    _advertPlacement = placementId;
    _advert = SandboxAdvert{"Orvane Ads", placementId, _now, _settings.advertSeconds, true};
    Post([placementId](IOrvaneAdsListener& l) { l.OnDidStart(placementId); });
    // Failing after the start notice is posted makes listeners hear the start first and then the
    // failed finish.
    if (_settings.showFails) Fail();
}

void OrvaneAdsSandbox::ShowBanner(const std::string& placementId) {
    if (IsReady(placementId)) _bannerShown = true;
}

void OrvaneAdsSandbox::Pump(const double now) {
    // An earlier time is ignored, so the clock does not run backwards.
    _now = std::max(_now, now);
    for (auto& [id, p] : _placements) {
        if (p.state == PlacementState::Loading && p.readyAt <= _now) {
            p.state = PlacementState::Ready;
            const std::string placementId = id;
            Post([placementId](IOrvaneAdsListener& l) { l.OnReady(placementId); });
        }
    }
    // Runs until the queue is empty, so notices posted by a listener during delivery go out in
    // this same Pump.
    while (!_queue.empty()) {
        const auto notice = std::move(_queue.front());
        _queue.pop_front();
        const std::vector<IOrvaneAdsListener*> listeners = _listeners;  // a listener may leave meanwhile
        for (IOrvaneAdsListener* l : listeners) {
            // A listener removed during this notice is not called; one added during it starts with
            // the next notice.
            if (std::find(_listeners.begin(), _listeners.end(), l) != _listeners.end()) notice(*l);
        }
    }
}

bool OrvaneAdsSandbox::Skip() {
    // Skipping works only before the advert's time is over; from then on Close is the way to end
    // it.
    if (!_advert || _advert->Over(_now) || !_advert->skippable) return false;
    Finish(ShowResult::Skipped);
    return true;
}

bool OrvaneAdsSandbox::Close() {
    if (!_advert || !_advert->Over(_now)) return false;
    Finish(ShowResult::Finished);
    return true;
}

bool OrvaneAdsSandbox::Fail() {
    if (!_advert) return false;
    Finish(ShowResult::Failed);
    return true;
}

void OrvaneAdsSandbox::Finish(const ShowResult result) {
    // The id is copied because the member is cleared before the notice goes out. By then the
    // advert slot is free, so a listener can show another ready placement from OnDidFinish.
    const std::string placementId = _advertPlacement;
    _advert.reset();
    _advertPlacement.clear();
    Post([placementId, result](IOrvaneAdsListener& l) { l.OnDidFinish(placementId, result); });
}

void OrvaneAdsSandbox::Post(std::function<void(IOrvaneAdsListener&)> notice) { _queue.push_back(std::move(notice)); }

}  // namespace sa::sandbox
