/*
 * Turns a wheel in timed clicks, reads the prize from the angle where it stops and adds it to a
 * stored coin total. Update starts Spin once SpinClick and coroutineAllowed are both set. Spin
 * leaves coroutineAllowed false, so the wheel stays locked until Start or the video callback in
 * FreeSpin sets it again. SpinSound runs beside the turning; at the end Spin starts CoinAnimation
 * for a prize above zero, and ShowOffer in either case.
 */
#include "progression/SpiningManager.h"

#include <charconv>
#include <cmath>

#include "core/Log.h"
#include "platform/ads.h"
#include "platform/settings_store.h"
#include "progression/HomeAction.h"
#include "progression/LocalTicks.h"

namespace sa {

namespace {
constexpr const char* kLastDateSpin = "LastDateSpin";
constexpr const char* kCoinsAmount = "coinsAmount";
constexpr float kStepDegrees = 22.5f;

std::int64_t ParseTicks(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A damaged value counts as "never spun", which opens the wheel rather than locking it forever.
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}
}  // namespace

bool SpiningManager::CanSpinWheel() {
    // With no stored date the default of "0" lies far in the past, so a first spin is allowed.
    const std::int64_t last = ParseTicks(SettingsStore::GetString(kLastDateSpin, "0"));
    return last < LocalTicks::Now() - kDayTicks;
}

bool SpiningManager::PrizeOf(const std::int32_t angle, std::int32_t& prize, bool& coinAnimation) {
    switch (angle) {
        case 45: case 225: prize = 100, coinAnimation = true; return true;
        case 135: prize = 50, coinAnimation = true; return true;
        case 315: prize = 1000, coinAnimation = true; return true;
        // 360 stands beside 0 because rounding can lift an angle just below a full turn, as 359.6
        // becomes 360.
        case 0: case 90: case 180: case 270: case 360: prize = 0, coinAnimation = false; return true;
        // The prize is left untouched here, so callers must look at the return value before using
        // it.
        default: coinAnimation = false; return false;
    }
}

std::int32_t SpiningManager::RoundHalfEven(const float value) {
    return static_cast<std::int32_t>(std::nearbyint(value));  // the default rounding mode: halves to even
}

Task SpiningManager::Start() {
    Audio = GetComponent<AudioSource>();
    SpinClick = false;
    coroutineAllowed = true;
    ShowCoins(SettingsStore::GetInt(kCoinsAmount, 0));
    if (freeSpinPanel) freeSpinPanel->SetActive(false);
    return {};
}

void SpiningManager::Update() {
    if (SpinClick && coroutineAllowed) StartTask(Spin());
    // While the wheel is locked the volume drops by 0.15 a second, which fades the loop as the
    // clicks slow down.
    if (!coroutineAllowed && Audio) Audio->SetVolume(Audio->volume() - 0.15f * Time::deltaTime());
}

float SpiningManager::WheelAngle() const {
    float z = std::fmod(transform().localEulerAngles().z, 360.0f);
    // fmod keeps the sign of its input, so -90 has to be shifted to 270 to match the angles in
    // PrizeOf.
    if (z < 0.0f) z += 360.0f;
    return z;
}

Task SpiningManager::Spin() {
    // The date is saved before the wheel moves, so leaving halfway still counts as a spin for
    // CanSpinWheel. A spin won by video renews it too.
    SettingsStore::SetString(kLastDateSpin, std::to_string(LocalTicks::Now()));
    SettingsStore::Save();
    coroutineAllowed = false;
    randomvalue = Random::Range(35, 45);
    timeInterval = 0.1f;
    StartTask(SpinSound());
    // With 40 clicks the thresholds are 20 and 34: the wait is 0.1 s up to i = 20, 0.2 s from i =
    // 21 and 0.4 s from i = 35.
    const std::int32_t slowAfter = RoundHalfEven(static_cast<float>(randomvalue) * 0.5f);
    const std::int32_t slowestAfter = RoundHalfEven(static_cast<float>(randomvalue) * 0.85f);
    for (std::int32_t i = 0; i < randomvalue; ++i) {
        transform().Rotate({0.0f, 0.0f, kStepDegrees});
        if (i > slowAfter) timeInterval = 0.2f;
        if (i > slowestAfter) timeInterval = 0.4f;
        co_await Seconds{timeInterval};
    }
    if (Audio) Audio->Stop();
    // An odd number of half-sector clicks stops between two prizes, and one more click settles it.
    // From 0, 37 clicks end at 112.5, which rounds to 113 and is no multiple of 45, so the wheel
    // moves on to 135 and pays 50.
    if (static_cast<std::int32_t>(std::lround(WheelAngle())) % 45 != 0) transform().Rotate({0.0f, 0.0f, kStepDegrees});
    finalAngle = static_cast<std::int32_t>(std::lround(WheelAngle()));
    std::int32_t prize = winAmount;
    bool coinAnimation = false;
    if (PrizeOf(finalAngle, prize, coinAnimation)) winAmount = prize;
    // CoinAnimation reads winAmount only after its wait, so the new prize has to be in place by
    // now.
    if (coinAnimation) StartTask(CoinAnimation());
    StartTask(ShowOffer());
    coroutineAllowed = false;
    SpinClick = true;
    // Undoes the fade made during the spin, since the coin sound plays through the same source.
    if (Audio) Audio->SetVolume(1.0f);
}

Task SpiningManager::SpinSound() {
    co_await Seconds{0.2f};
    if (!Audio) co_return;
    Audio->clip = spinLoop;
    Audio->loop = true;
    Audio->Play();
}

Task SpiningManager::ShowOffer() {
    co_await Seconds{1.5f};
    if (freeSpinPanel) freeSpinPanel->SetActive(true);
}

Task SpiningManager::CoinAnimation() {
    if (coinAnimator) coinAnimator->SetBool("playCoinAnim", true);
    co_await Seconds{1.5f};
    // The running total is taken from the label, which ShowCoins writes as a bare number so that
    // it parses back: a label of 250 and a win of 100 store 350.
    std::int32_t shown = 0;
    if (coinsAmountTextUI) {
        const std::string& text = coinsAmountTextUI->text();
        std::from_chars(text.data(), text.data() + text.size(), shown);
    }
    coinsAmount = shown + winAmount;
    ShowCoins(coinsAmount);
    SettingsStore::SetInt(kCoinsAmount, coinsAmount);
    SettingsStore::Save();
    if (Audio) Audio->PlayOneShot(coinsAudio, 1.0f);
    co_await Seconds{0.5f};
    if (coinAnimator) coinAnimator->SetBool("playCoinAnim", false);
}

void SpiningManager::ShowCoins(const std::int32_t amount) {
    coinsAmount = amount;
    if (coinsAmountTextUI) coinsAmountTextUI->SetText(std::to_string(amount));
}

void SpiningManager::stopSpinAudio() {
    if (Audio) Audio->Stop();
}

void SpiningManager::closeFreeSpinPanel() {
    if (freeSpinPanel) freeSpinPanel->SetActive(false);
    // The panel is hidden even when there is no manager to take the player home.
    if (!gameMan) return;
    if (auto* menu = gameMan->GetComponent<HomeAction>()) menu->HomeButton();
}

void SpiningManager::setCoinRewardTextl() {
    coinsAmount += winAmount;
    SettingsStore::SetInt(kCoinsAmount, coinsAmount);
    SettingsStore::Save();
    ShowCoins(coinsAmount);
}

void FreeSpin::OnFreeSpinClicked() {
    if (!Ads::IsRewardedVideoReady()) return;
    // The callback holds its own reference to the wheel instead of this button, and tests it again
    // when the video ends.
    const Ref<SpiningManager> wheel = _spinManager;
    Ads::ShowRewardedVideo([wheel] {
        log::Warning("### OnFreeSpinClicked ### Player finished watching rewarded video and will spin the wheel again.");
        if (!wheel) return;
        if (wheel->freeSpinPanel) wheel->freeSpinPanel->SetActive(false);
        // Spin left this false, so PlaySpin alone would not start anything; with both flags set,
        // the next Update begins the spin without asking CanSpinWheel.
        wheel->coroutineAllowed = true;
        wheel->PlaySpin();
    });
}

void SpinnerAudio::OnTriggerEnter2D(Collider2D& /*other*/) {
    if (auto* audio = GetComponent<AudioSource>()) audio->PlayOneShot(spinAudio, 1.0f);
    log::Info("trigger");
}

}  // namespace sa
