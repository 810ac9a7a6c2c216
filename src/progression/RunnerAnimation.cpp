/*
 * Moves a runner along a track of cakes and eggs, pays for the stop it reaches and keeps its place
 * in the settings store. PlayRunner starts Walk, which turns progress plus gamePlayBonus into a
 * stop, pays through the object given to SetGameManagerReference, moves the runner with WalkTo and
 * plays an egg through EggsAnim. The bonus, the playRunner flag and the paying object must be set
 * before PlayRunner is called. Save writes position and progress and clears the bonus, so it is
 * not counted again.
 */
#include "progression/RunnerAnimation.h"

#include <cmath>

#include "core/Log.h"
#include "platform/settings_store.h"
#include "progression/CoinPayer.h"

namespace sa {

namespace {
// Stop k of the track as (is egg, index in its row), k = 1..16.
struct Stop {
    bool egg;
    int index;
};
// Entry 0 only pads the table so that a stop number can index it directly; its -1 must not reach
// the marker arrays. Every fourth stop is an egg: stop 5 is cakes[3], stop 8 is eggs[1].
constexpr std::array<Stop, 17> kTrack{{{false, -1},
                                       {false, 0}, {false, 1}, {false, 2}, {true, 0},
                                       {false, 3}, {false, 4}, {false, 5}, {true, 1},
                                       {false, 6}, {false, 7}, {false, 8}, {true, 2},
                                       {false, 9}, {false, 10}, {false, 11}, {true, 3}}};
constexpr float kSpeed = 200.0f;
constexpr float kArrived = 0.1f;
}  // namespace

Task EggsAnim::Start() {
    for (const auto& egg : eggObjs)
        if (egg) egg->SetActive(false);
    return {};
}

// Numbers outside 0..3 are dropped here, which is why Close can index both arrays without a check
// of its own. Showing one egg hides the other three.
void EggsAnim::Open(const int n) {
    if (n < 0 || n > 3) return;
    for (int i = 0; i < 4; ++i)
        if (eggObjs[static_cast<std::size_t>(i)]) eggObjs[static_cast<std::size_t>(i)]->SetActive(i == n);
    if (eggs[static_cast<std::size_t>(n)]) eggs[static_cast<std::size_t>(n)]->SetBool("playEggAnim", true);
    StartTask(Close(n));
}

Task EggsAnim::Close(const int n) {
    co_await Seconds{1.5f};
    if (eggs[static_cast<std::size_t>(n)]) eggs[static_cast<std::size_t>(n)]->SetBool("playEggAnim", false);
    if (eggObjs[static_cast<std::size_t>(n)]) eggObjs[static_cast<std::size_t>(n)]->SetActive(false);
}

// The negated comparison also sends NaN to stop 0. With 62.5 per stop, 130 gives floor(2.08) = 2,
// while 1000 is held at 16, the last table entry.
int RunnerAnimation::StopOf(const float value) const {
    if (!(value >= oneSegementLevelValue)) return 0;
    const int k = static_cast<int>(std::floor(value / oneSegementLevelValue));
    return k >= 16 ? 16 : k;
}

std::int32_t RunnerAnimation::CoinsOf(const int stop) {
    switch (stop) {
        case 4: return 6000;
        case 8: return 10000;
        case 16: return 40000;
        default: return 2000;
    }
}

Transform* RunnerAnimation::Marker(const int stop) const {
    if (stop < 1 || stop > 16) return nullptr;
    const Stop s = kTrack[static_cast<std::size_t>(stop)];
    return s.egg ? eggs[static_cast<std::size_t>(s.index)].get() : cakes[static_cast<std::size_t>(s.index)].get();
}

Task RunnerAnimation::Start() {
    // Until a position has been stored, runner0's coordinates serve as the defaults, so the runner
    // begins at the start marker.
    if (runner && runner0) {
        const Vec3 start = runner0->position();
        runner->SetPosition({SettingsStore::GetFloat(kRunnerX, start.x), SettingsStore::GetFloat(kRunnerY, start.y),
                             SettingsStore::GetFloat(kRunnerZ, start.z)});
    }
    oneSegementLevelValue = oneLevelValue * 0.0625f;
    currentSegementLevelValue = SettingsStore::GetFloat(kProgress, 0.0f);
    if (coinsAmountTextUI) coinsAmountTextUI->SetText(std::to_string(SettingsStore::GetInt("coinsAmount", 0)));
    playRunner = false;
    return {};
}

void RunnerAnimation::PlayRunner() {
    // Each call uses up the flag, so calling again without setting it starts no second walk.
    if (playRunner) StartTask(Walk());
    playRunner = false;
}

void RunnerAnimation::Pay(const std::int32_t coins) {
    // The manager is held as a plain Component, so the cast looks across to its CoinPayer base;
    // RunnerStarter has both. Without such an object the amount is only logged.
    if (auto* payer = dynamic_cast<CoinPayer*>(_gm.get())) {
        payer->AddCoins(coins);
    } else {
        log::Error("!!! RunnerAnimation ERROR !!! No match controller to pay {} coins through", coins);
    }
}

void RunnerAnimation::OpenEgg(const int n) {
    if (!eggsAnim) return;
    if (auto* anim = eggsAnim->GetComponent<EggsAnim>()) anim->Open(n);
}

void RunnerAnimation::StorePosition() {
    if (!runner) return;
    const Vec3 p = runner->position();
    SettingsStore::SetFloat(kRunnerX, p.x);
    SettingsStore::SetFloat(kRunnerY, p.y);
    SettingsStore::SetFloat(kRunnerZ, p.z);
    SettingsStore::Save();
}

// Callers must first bring currentSegementLevelValue and the runner's position up to date, because
// both are read here.
void RunnerAnimation::Save() {
    StorePosition();
    SettingsStore::SetFloat(kProgress, currentSegementLevelValue);
    SettingsStore::Save();
    gamePlayBonus = 0.0f;
}

Task RunnerAnimation::WalkTo(const Vec3 target) {
    if (!runner) co_return;
    for (;;) {
        const Vec3 here = runner->position();
        const Vec3 delta = target - here;
        const float distance = glm::length(delta);
        const float step = kSpeed * Time::deltaTime();
        // A step that would overshoot lands on the target, and the zero test avoids dividing by a
        // zero distance. At 200 units a second, a frame of 0.016 s moves the runner 3.2 units.
        runner->SetPosition(distance <= step || distance == 0.0f ? target : here + delta / distance * step);
        co_await Seconds{0.02f};
        // The runner may have gone away during the wait, so it is tested again before use.
        if (!runner) co_return;
        if (glm::length(target - runner->position()) <= kArrived) {
            // Arrive exactly, so the stop is recognised as the runner's place on the next walk.
            runner->SetPosition(target);
            co_return;
        }
    }
}

Task RunnerAnimation::Walk() {
    co_await Seconds{1.0f};
    SettingsStore::SetFloat(kProgress, 200.0f);
    SettingsStore::Save();
    for (;;) {
        // The egg shortcut from the cake just before an egg.
        if (runner && gamePlayBonus >= 2.0f * oneSegementLevelValue) {
            const Vec3 at = runner->position();
            for (int row = 0; row < 3; ++row) {
                // Rows 0, 1 and 2 look at cakes[2], cakes[5] and cakes[8], which are stops 3, 7
                // and 11. The exact position match relies on WalkTo ending on the marker itself.
                Transform* const cake = cakes[static_cast<std::size_t>(row * 3 + 2)].get();
                if (!cake || cake->position() != at) continue;
                SettingsStore::SetFloat(kProgress, currentSegementLevelValue + gamePlayBonus);
                SettingsStore::Save();
                currentSegementLevelValue = SettingsStore::GetFloat(kProgress, 0.0f);
                gamePlayBonus = 0.0f;
                static constexpr std::array<std::int32_t, 3> kShortcutCoins{8000, 12000, 22000};
                Pay(kShortcutCoins[static_cast<std::size_t>(row)]);
                if (Transform* egg = eggs[static_cast<std::size_t>(row)].get()) co_await WalkTo(egg->position());
                co_await Seconds{1.0f};
                OpenEgg(row);
                co_await Seconds{1.0f};
                // The walk ends on the cake after the egg, so row 0 goes from stop 3 through the
                // egg at 4 to stop 5. That is why the bonus has to cover two stops, 125 at 62.5
                // each.
                if (Transform* next = cakes[static_cast<std::size_t>(row * 3 + 3)].get()) co_await WalkTo(next->position());
                co_await Seconds{1.0f};
                // Progress is already stored and the bonus cleared above, so only the position is
                // left to write.
                StorePosition();
                co_return;
            }
        }
        // For example, a stored 200 with a bonus of 400 makes 600, and 600 / 62.5 = 9.6 chooses
        // stop 9, which is cakes[6].
        const float value = SettingsStore::GetFloat(kProgress, 0.0f) + gamePlayBonus;
        currentSegementLevelValue = value;
        const int stop = StopOf(value);
        if (stop == 0) {
            if (runner && runner0) runner->SetPosition(runner0->position());
            co_await Seconds{1.0f};
            Save();
            continue;
        }
        // Payment comes before the movement, so a walk cut short by OnDisable has already paid.
        Pay(CoinsOf(stop));
        Transform* const marker = Marker(stop);
        if (marker) co_await WalkTo(marker->position());
        const Stop s = kTrack[static_cast<std::size_t>(stop)];
        if (!s.egg) {
            if (stop == 1) co_await Seconds{1.0f};
            Save();
        } else if (s.index < 3) {
            co_await Seconds{1.0f};
            OpenEgg(s.index);
            co_await Seconds{1.0f};
            Save();
        } else {
            co_await Seconds{1.0f};
            OpenEgg(3);
            co_await Seconds{1.0f};
            // The runner goes back to the start before Save, which stores whatever position it
            // finds together with the zeroed progress.
            if (runner && runner0) runner->SetPosition(runner0->position());
            currentSegementLevelValue = 0.0f;
            Save();
        }
        co_return;
    }
}

}  // namespace sa
