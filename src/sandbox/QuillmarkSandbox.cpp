/*
 * Runs a local ad network on a clock the caller moves on. A cache request gives its location a due
 * time, Pump turns due requests into cached adverts or load failures, a show request moves a
 * cached advert to the screen, and the player's skip or close takes it off. Notices wait in one
 * queue that Pump empties last, so a press is reported at the next Pump; only the question whether
 * an advert should display is put to delegates at once. Interstitials and rewarded videos keep
 * separate caches but share the one advert slot.
 */
#include "sandbox/QuillmarkSandbox.h"

#include <algorithm>

#include "core/DeploymentSettings.h"

namespace sa::sandbox {

QuillmarkSandboxSettings QuillmarkSandboxSettings::From(const DeploymentSettings& settings) {
    QuillmarkSandboxSettings s;
    s.interstitialFill = ReadFillDelay(settings, "sandbox.quillmark.interstitial_delay_s", 1.0);
    s.rewardedFill = ReadFillDelay(settings, "sandbox.quillmark.rewarded_delay_s", 1.0);
    s.advertSeconds = settings.GetReal("sandbox.quillmark.advert_seconds", 5.0);
    s.reward = static_cast<int>(settings.GetInt("sandbox.quillmark.reward", 1));
    return s;
}

QuillmarkSandbox::QuillmarkSandbox(QuillmarkSandboxSettings settings) : _settings(std::move(settings)) {}

void QuillmarkSandbox::AddDelegate(IQuillmarkDelegate* delegate) {
    // Null is ignored, and a delegate added twice is stored once, so it does not get the same
    // notice twice.
    if (delegate && std::find(_delegates.begin(), _delegates.end(), delegate) == _delegates.end()) {
        _delegates.push_back(delegate);
    }
}

void QuillmarkSandbox::RemoveDelegate(IQuillmarkDelegate* delegate) { std::erase(_delegates, delegate); }

bool QuillmarkSandbox::Has(const Kind kind, const std::string& location) const {
    const auto& caches = kind == Kind::Interstitial ? _interstitials : _rewarded;
    // A lookup with find, because asking about an unknown location must not create an entry for
    // it.
    const auto it = caches.find(location);
    return it != caches.end() && it->second.state == CacheState::Cached;
}

bool QuillmarkSandbox::HasInterstitial(const std::string& location) const { return Has(Kind::Interstitial, location); }
bool QuillmarkSandbox::HasRewardedVideo(const std::string& location) const { return Has(Kind::Rewarded, location); }
void QuillmarkSandbox::CacheInterstitial(const std::string& location) { Request(Kind::Interstitial, location); }
void QuillmarkSandbox::CacheRewardedVideo(const std::string& location) { Request(Kind::Rewarded, location); }
void QuillmarkSandbox::ShowInterstitial(const std::string& location) { Display(Kind::Interstitial, location); }
void QuillmarkSandbox::ShowRewardedVideo(const std::string& location) { Display(Kind::Rewarded, location); }

void QuillmarkSandbox::Request(const Kind kind, const std::string& location) {
    Cache& cache = CachesOf(kind)[location];
    // A location that is already cached is left alone too. A failed load or a show sets it back to
    // None, and then it can be requested again.
    if (cache.state != CacheState::None) return;  // one request at a time per location
    const FillDelay fill = kind == Kind::Interstitial ? _settings.interstitialFill : _settings.rewardedFill;
    cache.state = CacheState::Caching;
    cache.fails = fill.never;
    // Asked for at 10.0 with a fill of 1.5 seconds, the advert is due at 11.5. Without a fill the
    // failure is due instead, at 11.0 with the default failAfterSeconds.
    cache.dueAt = _now + (fill.never ? _settings.failAfterSeconds : fill.seconds);
}

void QuillmarkSandbox::Display(const Kind kind, const std::string& location) {
    const QuillmarkLoadError noFill = _settings.noFillError;
    // A show that cannot start is answered with the load-failed notice. When the reason is another
    // advert on screen, the cached one stays cached.
    if (!Has(kind, location) || _advert) {
        Post([kind, location, noFill](IQuillmarkDelegate& d) {
            if (kind == Kind::Interstitial) d.DidFailToLoadInterstitial(location, noFill);
            else d.DidFailToLoadRewardedVideo(location, noFill);
        });
        return;
    }
    // Walks a copy, so a delegate that adds or removes delegates while answering does not upset
    // the loop. One refusal is enough to stop the show.
    for (IQuillmarkDelegate* d : std::vector<IQuillmarkDelegate*>(_delegates)) {
        const bool yes = kind == Kind::Interstitial ? d->ShouldDisplayInterstitial(location) : d->ShouldDisplayRewardedVideo(location);
        if (!yes) return;  // kept in the cache for a later show
    }
    // The cached advert is used up only after all delegates agreed; the next show at this location
    // needs a new request.
    CachesOf(kind)[location] = Cache{};
    _advertKind = kind;
    _advertLocation = location;
    const bool rewarded = kind == Kind::Rewarded;
    _advert = SandboxAdvert{"Quillmark", rewarded ? "rewarded video" : "interstitial", _now, _settings.advertSeconds, true};
    Post([rewarded, location](IQuillmarkDelegate& d) {
        if (rewarded) {
            d.WillDisplayVideo(location);
            d.DidDisplayRewardedVideo(location);
        } else {
            d.DidDisplayInterstitial(location);
        }
    });
}

void QuillmarkSandbox::Pump(const double now) {
    // The clock does not run backwards: an earlier time than the last one leaves it where it was.
    _now = std::max(_now, now);
    for (const Kind kind : {Kind::Interstitial, Kind::Rewarded}) {
        for (auto& [location, cache] : CachesOf(kind)) {
            // An advert due exactly now counts as due. Notices are only queued inside this loop,
            // so no delegate can change the maps while they are being walked.
            if (cache.state != CacheState::Caching || cache.dueAt > _now) continue;
            const std::string where = location;
            const QuillmarkLoadError error = _settings.noFillError;
            if (cache.fails) {
                cache = Cache{};
                Post([kind, where, error](IQuillmarkDelegate& d) {
                    if (kind == Kind::Interstitial) d.DidFailToLoadInterstitial(where, error);
                    else d.DidFailToLoadRewardedVideo(where, error);
                });
            } else {
                cache.state = CacheState::Cached;
                Post([kind, where](IQuillmarkDelegate& d) {
                    if (kind == Kind::Interstitial) d.DidCacheInterstitial(where);
                    else d.DidCacheRewardedVideo(where);
                });
            }
        }
    }
    // Delivery comes after both caches are up to date, so a delegate told of a cached advert can
    // show it from within the notice.
    Deliver();
}

// Skip and Close divide the advert's life between them: shown at 20.0 for 5 seconds, it can be
// skipped at 24.9 and closed from 25.0 on. Each returns false outside its own part, or with no
// advert up.
bool QuillmarkSandbox::Skip() {
    if (!_advert || _advert->Over(_now)) return false;
    const std::string location = _advertLocation;
    const bool rewarded = _advertKind == Kind::Rewarded;
    _advert.reset();
    Post([rewarded, location](IQuillmarkDelegate& d) {
        if (rewarded) d.DidDismissRewardedVideo(location);
        else d.DidDismissInterstitial(location);
    });
    return true;
}

bool QuillmarkSandbox::Close() {
    if (!_advert || !_advert->Over(_now)) return false;
    const std::string location = _advertLocation;
    const bool rewarded = _advertKind == Kind::Rewarded;
    // Copied now, so a later change to the settings does not alter a notice already queued.
    const int reward = _settings.reward;
    _advert.reset();
    Post([rewarded, location, reward](IQuillmarkDelegate& d) {
        if (rewarded) {
            d.DidCompleteRewardedVideo(location, reward);
            d.DidCloseRewardedVideo(location);
            d.DidDismissRewardedVideo(location);
        } else {
            d.DidCloseInterstitial(location);
            d.DidDismissInterstitial(location);
        }
    });
    return true;
}

// A click leaves the advert up and its countdown running, so it can be reported more than once.
bool QuillmarkSandbox::Click() {
    if (!_advert) return false;
    const std::string location = _advertLocation;
    const bool rewarded = _advertKind == Kind::Rewarded;
    Post([rewarded, location](IQuillmarkDelegate& d) {
        if (rewarded) d.DidClickRewardedVideo(location);
        else d.DidClickInterstitial(location);
    });
    return true;
}

void QuillmarkSandbox::Post(Notice notice) { _queue.push_back(std::move(notice)); }

void QuillmarkSandbox::Deliver() {
    while (!_queue.empty()) {
        // Taken off the queue before it is called, so a delegate that pumps again does not get the
        // same notice twice. Notices posted meanwhile join the end and go out in this same loop.
        const Notice notice = std::move(_queue.front());
        _queue.pop_front();
        const std::vector<IQuillmarkDelegate*> delegates = _delegates;
        for (IQuillmarkDelegate* d : delegates) {
            // A delegate removed by an earlier one during this notice is still in the copy, so it
            // is looked up again before the call.
            if (std::find(_delegates.begin(), _delegates.end(), d) != _delegates.end()) notice(*d);
        }
    }
}

}  // namespace sa::sandbox
