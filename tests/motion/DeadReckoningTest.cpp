// Remote motion from timestamped states: carried forward along heading and turn, placed on our
// clock by transits alone, corrections blended without a jump.
#include <cmath>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "net/motion/DeadReckoning.h"

namespace sa::motion {
namespace {

constexpr double kSend = 0.05;

// An owner moving at `speed` and turning at `turn` rad/s from the origin heading +z.
MotionSample Owner(const double t, const float speed, const double turn) {
    MotionSample s;
    s.sentAt = t;
    s.speed = speed;
    const double h = turn * t;
    s.forward = {static_cast<float>(std::sin(h)), static_cast<float>(std::cos(h))};
    if (std::abs(turn) < 1e-9) {
        s.position = {0.0f, speed * static_cast<float>(t)};
    } else {
        const double r = speed / turn;
        s.position = {static_cast<float>(r * (1 - std::cos(h))), static_cast<float>(r * std::sin(h))};
    }
    return s;
}

TEST(DeadReckoning, PredictsTheOwnerNowOnStraightsAndTurnsWhateverTheClocks) {
    struct Case { float speed; double turn; double delay; double clockOffset; };
    for (const Case c : {Case{3.0f, 0.0, 0.1, 0.0}, Case{7.5f, 0.0, 0.05, -500.0}, Case{3.0f, 2.0, 0.1, 1000.0},
                         Case{7.5f, -3.0, 0.08, 42.0}}) {
        DeadReckoning r;
        r.SetBaseDelay(c.delay);
        for (int i = 0; i < 20; ++i) {
            const double sent = i * kSend;
            r.Add(Owner(sent, c.speed, c.turn), sent + c.delay + c.clockOffset);
        }
        // Between two states: the newest is 0.13 s old at the owner.
        const double ownerNow = 19 * kSend + 0.13;
        const auto p = r.Predict(ownerNow + c.clockOffset);
        ASSERT_TRUE(p);
        const auto truth = Owner(ownerNow, c.speed, c.turn);
        EXPECT_LT(glm::length(p->position - truth.position), 0.01f) << c.speed << " " << c.turn;
        EXPECT_LT(glm::length(p->forward - truth.forward), 0.01f);
    }
}

TEST(DeadReckoning, JitterDoesNotShiftTheClockBecauseTheFastestTransitPlacesIt) {
    DeadReckoning r;
    r.SetBaseDelay(0.08);
    for (int i = 0; i < 40; ++i) {
        const double sent = i * kSend;
        const double late = (i % 3) * 0.02;  // 80 ms, sometimes 100 or 120
        r.Add(Owner(sent, 3.0f, 0.0), sent + 0.08 + late);
    }
    // The newest state (80 ms on the way) is as old as its own transit, jitter of the others aside.
    EXPECT_NEAR(r.Age(39 * kSend + 0.08), 0.08, 1e-9);
    EXPECT_NEAR(r.Age(39 * kSend + 0.08 + 0.03), 0.11, 1e-9);
}

TEST(DeadReckoning, ACorrectionIsBlendedInNotJumped) {
    DeadReckoning r(0.1);
    r.Add(Owner(0.0, 3.0f, 0.0), 0.0);
    r.Add(Owner(kSend, 3.0f, 0.0), kSend);
    const auto before = r.Display(0.09);
    // The owner swerved: the next state is half a unit to the side of the prediction.
    MotionSample swerved = Owner(0.1, 3.0f, 0.0);
    swerved.position.x += 0.5f;
    r.Add(swerved, 0.1);
    const auto right_after = r.Display(0.1);
    ASSERT_TRUE(before && right_after);
    EXPECT_LT(glm::length(right_after->position - before->position), 0.1f);  // one frame's move, no jump
    const auto later = r.Display(0.6);
    const auto predicted = r.Predict(0.6);
    EXPECT_LT(glm::length(later->position - predicted->position), 0.01f);  // the error is gone
}

TEST(DeadReckoning, ThroughAnOutageTheSnakeIsCarriedOnlySoFar) {
    DeadReckoning r(0.1, 0.5);
    r.Add(Owner(0.0, 3.0f, 0.0), 0.0);
    r.Add(Owner(kSend, 3.0f, 0.0), kSend);
    const auto p = r.Predict(kSend + 5.0);
    EXPECT_NEAR(p->position.y, 3.0f * (kSend + 0.5), 1e-4);
}

TEST(DeadReckoning, AStateOlderThanTheNewestIsIgnored) {
    DeadReckoning r;
    r.Add(Owner(0.1, 3.0f, 0.0), 0.1);
    r.Add(Owner(0.05, 3.0f, 0.0), 0.12);  // reordered on the way
    const auto p = r.Predict(0.1);
    EXPECT_NEAR(p->position.y, 0.3f, 1e-4);
    EXPECT_FALSE(DeadReckoning{}.Predict(1.0));
}

}  // namespace
}  // namespace sa::motion
