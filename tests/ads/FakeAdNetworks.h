/*
 * Stands in for the two ad networks, turning commands into journal entries and answering readiness
 * questions from fields the test sets. Both fakes can share one AdJournal, which then gives the
 * order of calls across networks as well as within one. They never call their listeners or
 * delegates: the test raises events itself through the public lists. LogMark is separate and picks
 * out the log lines written after a chosen moment.
 */
#pragma once
// Ad networks whose answers a test sets and whose calls it reads back, in order, as one journal:
// "load video", "cache rewarded", "show Default rewarded", "banner position", ...
#include <set>
#include <string>
#include <vector>

#include "core/Log.h"
#include "platform/adnetworks.h"

namespace sa::test {

// The fakes hold it by reference, so it must outlive them.
struct AdJournal {
    std::vector<std::string> calls;
    void Note(std::string call) { calls.push_back(std::move(call)); }
};

class FakeOrvane final : public OrvaneAdsNetwork {
public:
    explicit FakeOrvane(AdJournal& j) : journal(j) {}
    AdJournal& journal;
    // Ids the test has declared ready. Show does not remove one, so an advert stays ready until
    // the test erases it.
    std::set<std::string> ready;
    std::vector<IOrvaneAdsListener*> listeners;
    std::string gameId;
    // Starts true, so unless a test writes it, false means Initialize was called with false.
    bool testMode = true;

    void AddListener(IOrvaneAdsListener* l) override { listeners.push_back(l), journal.Note("listen"); }
    // Erases every entry equal to the pointer and writes "unlisten" even when none matched.
    void RemoveListener(IOrvaneAdsListener* l) override { std::erase(listeners, l), journal.Note("unlisten"); }
    void Initialize(const std::string& id, const bool test) override {
        gameId = id, testMode = test;
        journal.Note("initialize");
    }
    // Readiness queries leave no journal entry, so polling does not disturb an expected sequence
    // of calls.
    bool IsReady(const std::string& id) const override { return ready.contains(id); }
    void Load(const std::string& id) override { journal.Note("load " + id); }
    void Show(const std::string& id) override { journal.Note("show " + id); }
    void SetBannerPosition(const BannerPosition p) override {
        // Only BottomCenter is told apart; the other positions share one text.
        journal.Note(p == BannerPosition::BottomCenter ? "banner position bottom centre" : "banner position other");
    }
    void ShowBanner(const std::string& id) override { journal.Note("show banner " + id); }
    void HideBanner() override { journal.Note("hide banner"); }
};

class FakeQuillmark final : public QuillmarkNetwork {
public:
    explicit FakeQuillmark(AdJournal& j) : journal(j) {}
    AdJournal& journal;
    bool hasInterstitial = false;
    bool hasRewarded = false;
    std::vector<IQuillmarkDelegate*> delegates;

    void AddDelegate(IQuillmarkDelegate* d) override { delegates.push_back(d), journal.Note("subscribe"); }
    void RemoveDelegate(IQuillmarkDelegate* d) override { std::erase(delegates, d), journal.Note("unsubscribe"); }
    // Another location gets false even while the flag is set, so asking with the wrong one shows
    // up as no advert.
    bool HasInterstitial(const std::string& l) const override { return l == kQuillmarkDefaultLocation && hasInterstitial; }
    void CacheInterstitial(const std::string& l) override { journal.Note("cache interstitial " + l); }
    void ShowInterstitial(const std::string& l) override { journal.Note("show interstitial " + l); }
    bool HasRewardedVideo(const std::string& l) const override { return l == kQuillmarkDefaultLocation && hasRewarded; }
    void CacheRewardedVideo(const std::string& l) override { journal.Note("cache rewarded " + l); }
    void ShowRewardedVideo(const std::string& l) override { journal.Note("show rewarded " + l); }
};

// The log lines written since the mark was set, without their level prefix.
class LogMark {
public:
    // The number makes each mark's text unique in the process, starting with "--- mark 1 ---", so
    // an earlier mark is not mistaken for this one.
    LogMark() : _mark("--- mark " + std::to_string(++Counter()) + " ---") { log::Info(_mark); }
    // Empty when nothing followed the mark, and also when the mark is no longer among the lines
    // log::Recent(512) returns.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        bool seen = false;
        for (const std::string& line : log::Recent(512)) {
            if (seen) out.push_back(line);
            // Comparing the end of the line finds the mark whatever stands before it. Collecting
            // starts with the following line, and a repeated match would start it afresh.
            if (line.ends_with(_mark)) seen = true, out.clear();
        }
        return out;
    }

private:
    // A static inside the function gives all LogMark objects one count without a separate
    // definition outside this header.
    static int& Counter() {
        static int n = 0;
        return n;
    }
    std::string _mark;
};

}  // namespace sa::test
