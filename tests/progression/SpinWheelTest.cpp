/*
 * Spins a prize wheel with a chosen number of steps and checks where it stops, what it pays, how
 * its pauses grow and when the next spin is allowed. SeedFor finds a random seed that draws the
 * wanted count, and Spin seeds the generator with it, starts the wheel and times each turn it
 * sees. Prizes are read from the wheel, its label and the settings store. Tests that set the wall
 * clock let it follow real time again at the end, because the fixture does not.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ProfileFixture.h"
#include "platform/richtext.h"
#include "progression/LocalTicks.h"
#include "progression/SpiningManager.h"

namespace sa::test {
namespace {

class SpinWheel : public ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        GameObject& go = GameObject::Create("Wheel");
        wheel = &go.AddComponent<SpiningManager>();
        label = &GameObject::Create("Amount").AddComponent<Text>();
        offer = &GameObject::Create("Offer");
        wheel->coinsAmountTextUI = label;
        wheel->freeSpinPanel = offer;
        FrameLoop::RunFrames(1);
    }
    // The seed under which the wheel's next draw of 35..44 is `steps`.
    static std::int32_t SeedFor(const int steps) {
        // Tries seeds in turn until one draws the wanted count; the upper bound of Range is
        // exclusive, hence 45 for 44. The search itself uses up the draw, so the caller has to
        // seed again with the result.
        for (std::int32_t seed = 0; seed < 10000; ++seed) {
            Random::InitState(seed);
            if (Random::Range(35, 45) == steps) return seed;
        }
        ADD_FAILURE() << "no seed draws " << steps;
        return 0;
    }
    // Spins with `steps` steps and returns the pause after each step but the last.
    std::vector<double> Spin(const int steps) {
        Random::InitState(SeedFor(steps));
        wheel->PlaySpin();
        std::vector<double> gaps;
        double lastTurn = -1.0;
        // Turns are found by watching the angle from outside. A step is 22.5 degrees, far above
        // the 1 degree threshold, so rounding noise is not taken for a turn.
        float angle = wheel->transform().localEulerAngles().z;
        // The spin is over once the wheel has rested longer than its longest pause.
        for (int frame = 0; frame < 4000 && (lastTurn < 0.0 || Time::time() - lastTurn < 0.45); ++frame) {
            FrameLoop::RunFrame();
            const float now = wheel->transform().localEulerAngles().z;
            if (std::fabs(now - angle) > 1.0f) {
                if (lastTurn >= 0.0) gaps.push_back(Time::time() - lastTurn);
                lastTurn = Time::time();
                angle = now;
            }
        }
        // Only the pauses between the counted steps (a final snap adds one more turn).
        if (gaps.size() > static_cast<std::size_t>(steps - 1)) gaps.resize(static_cast<std::size_t>(steps - 1));
        return gaps;
    }

    SpiningManager* wheel = nullptr;
    Text* label = nullptr;
    GameObject* offer = nullptr;
};

// Steps of 22.5 degrees reach a sector centre, a multiple of 45, only at an even count when
// starting from one. 35 steps end at 787.5 and move on to 810, which is 90 after two full turns.
// From 225, 36 steps give 1035 - 720 = 315.
struct SpinCase {
    float startAngle;
    int steps;
    std::int32_t finalAngle;
    std::int32_t prize;
};

class SpinStops : public SpinWheel, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(SpinStops, StopsOnASectorCentreAndPaysItsPrize) {
    const SpinCase c = GetParam();
    wheel->transform().SetLocalEulerAngles({0.0f, 0.0f, c.startAngle});
    label->SetText("250");
    Spin(c.steps);
    EXPECT_EQ(wheel->randomvalue, c.steps);
    EXPECT_EQ(wheel->finalAngle, c.finalAngle);
    EXPECT_EQ(wheel->winAmount, c.prize);
    // Spin returns about 0.45 seconds after the last turn, well before the offer is due.
    EXPECT_FALSE(offer->activeSelf());
    Run(1.6);
    EXPECT_TRUE(offer->activeSelf()) << "the offer follows 1.5 seconds after the stop";
    // Coins are counted onto what the label shows.
    EXPECT_EQ(label->text(), std::to_string(250 + c.prize));
    // The -1 is the default for a missing key: a spin without a prize must not write coinsAmount
    // at all.
    EXPECT_EQ(SettingsStore::GetInt("coinsAmount", -1), c.prize > 0 ? 250 + c.prize : -1);
}

INSTANTIATE_TEST_SUITE_P(Table, SpinStops,
                         ::testing::Values(SpinCase{0.0f, 36, 90, 0},     // 810 - 720
                                           SpinCase{0.0f, 35, 90, 0},     // 787.5 snaps to 810
                                           SpinCase{0.0f, 37, 135, 50},   // 832.5 snaps to 855
                                           SpinCase{0.0f, 38, 135, 50},   // 855
                                           SpinCase{0.0f, 42, 225, 100},  // 945
                                           SpinCase{0.0f, 44, 270, 0},    // 990
                                           SpinCase{225.0f, 36, 315, 1000}));

TEST_F(SpinWheel, PausesLengthenAtHalfAndEightyFivePercentRoundedHalfToEven) {
    struct Expect {
        // Steps count from 0, and the step at a mark still has the shorter pause. For 35 the marks
        // are 18 and 30: steps 0 to 18 give 19 pauses, 19 to 30 give 12 and 31 to 33 give 3. That
        // makes 34, as the last step's pause is left out.
        int steps, tenths, fifths, slowest;
    };
    // 35: 17.5 -> 18 and 29.75 -> 30; 37: 18.5 -> 18 and 31.45 -> 31; 40: 20 and 34.
    for (const Expect e : {Expect{35, 19, 12, 3}, Expect{37, 19, 13, 4}, Expect{40, 21, 14, 4}}) {
        // A finished spin leaves the wheel locked and SpinClick set, so both are put back before
        // the next row.
        wheel->coroutineAllowed = true;
        wheel->SpinClick = false;
        const auto gaps = Spin(e.steps);
        int tenths = 0, fifths = 0, slowest = 0;
        for (const double g : gaps) (g < 0.15 ? tenths : g < 0.3 ? fifths : slowest) += 1;
        EXPECT_EQ(tenths, e.tenths) << e.steps;
        EXPECT_EQ(fifths, e.fifths) << e.steps;
        EXPECT_EQ(slowest, e.slowest) << e.steps;
    }
}

TEST_F(SpinWheel, ASpinRecordsItsStartAndLocksUntilReleased) {
    WallClock::Set(*WallClock::ParseIso("2026-03-01T08:00:00.000Z"));
    const std::int64_t before = LocalTicks::Now();
    Spin(36);
    const std::int64_t stored = std::stoll(SettingsStore::GetString("LastDateSpin"));
    EXPECT_GE(stored, before);
    EXPECT_LE(stored, before + 20 * LocalTicks::kPerMillisecond) << "recorded as the spin began";
    EXPECT_TRUE(wheel->SpinClick);
    EXPECT_FALSE(wheel->coroutineAllowed);
    const float stopped = wheel->transform().localEulerAngles().z;
    // One second is longer than the longest pause between steps, so a wheel still turning would
    // show here.
    Run(1.0);
    EXPECT_FLOAT_EQ(wheel->transform().localEulerAngles().z, stopped) << "armed but locked";
    wheel->coroutineAllowed = true;  // what the menu's spin control does
    FrameLoop::RunFrame();
    // The flag dropping back to false is the sign that a new spin has taken the lock.
    EXPECT_FALSE(wheel->coroutineAllowed) << "the next frame spins without another press";
    WallClock::Follow();
}

struct DueCase {
    const char* stored;  // nullptr: absent
    std::int64_t ticksAgo;
    bool due;
};

TEST_F(SpinWheel, TheDailyRuleComparesLocalTicksStrictly) {
    WallClock::Set(*WallClock::ParseIso("2026-12-23T10:00:00.000Z"));
    // Read once while the clock is held, so a stored time can sit exactly on the limit: kDayTicks
    // ago is not yet due, one tick more is. A time in the future is not due either, while a
    // missing or unreadable one is.
    const std::int64_t now = LocalTicks::Now();
    for (const DueCase c : {DueCase{nullptr, 0, true}, DueCase{"", SpiningManager::kDayTicks, false},
                            DueCase{"", SpiningManager::kDayTicks + 1, true}, DueCase{"", 0, false},
                            DueCase{"", -SpiningManager::kDayTicks, false}, DueCase{"not a number", 0, true}}) {
        if (!c.stored) SettingsStore::DeleteKey("LastDateSpin");
        else if (*c.stored) SettingsStore::SetString("LastDateSpin", c.stored);
        else SettingsStore::SetString("LastDateSpin", std::to_string(now - c.ticksAgo));
        EXPECT_EQ(SpiningManager::CanSpinWheel(), c.due) << (c.stored ? c.stored : "absent") << " " << c.ticksAgo;
    }
    WallClock::Follow();
}

}  // namespace
}  // namespace sa::test
