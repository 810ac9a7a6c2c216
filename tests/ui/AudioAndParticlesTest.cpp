/*
 * Tests two simulations that run without devices: an audio backend that tracks voices by time, and
 * a particle system. Both move only when the test steps them, so the elapsed time is the sum of
 * the steps. The particle tests share the settings from Fountain and pass a fixed seed, which
 * makes their random spread repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/ParticleSimulation.h"
#include "engine/ui/SilentAudioBackend.h"

namespace sa {
namespace {

TEST(SilentAudioBackend, VoicesEndAfterTheirClipUnlessLooping) {
    SilentAudioBackend audio;
    audio.SetClipLength("death", 0.5f);
    const auto once = audio.Play({"death", 0.8f, false, std::nullopt});
    const auto loop = audio.Play({"spinLoop", 1.0f, true, std::nullopt});
    const auto unknown = audio.Play({"other", 1.0f, false, std::nullopt});
    audio.Update(0.4f);
    EXPECT_TRUE(audio.IsPlaying(once));
    // The total is now 0.6 s, past the 0.5 s set for this clip.
    audio.Update(0.2f);
    EXPECT_FALSE(audio.IsPlaying(once));
    EXPECT_TRUE(audio.IsPlaying(unknown));  // default length 1 s
    audio.Update(10.0f);
    EXPECT_FALSE(audio.IsPlaying(unknown));
    EXPECT_TRUE(audio.IsPlaying(loop));
    audio.Stop(loop);
    EXPECT_FALSE(audio.IsPlaying(loop));
    // The history records what was started, so ended and stopped voices are still in it.
    ASSERT_EQ(audio.History().size(), 3u);
    EXPECT_EQ(audio.History()[0].clip, "death");
    EXPECT_EQ(audio.History()[0].volume, 0.8f);
}

TEST(SilentAudioBackend, HistoryIsBounded) {
    SilentAudioBackend audio;
    for (std::size_t i = 0; i < SilentAudioBackend::kHistoryLimit + 10; ++i) audio.Play({"c" + std::to_string(i)});
    EXPECT_EQ(audio.History().size(), SilentAudioBackend::kHistoryLimit);
    // The oldest entries make room, so the newest one is always kept.
    EXPECT_EQ(audio.History().back().clip, "c" + std::to_string(SilentAudioBackend::kHistoryLimit + 9));
}

// One cycle of 1 s without looping. Particles live 0.5 s, so the last ones outlast the emission by
// up to that long.
ParticleSettings Fountain() {
    ParticleSettings s;
    s.duration = 1.0f;
    s.looping = false;
    s.startLifetime = 0.5f;
    s.startSpeed = 4.0f;
    s.rateOverTime = 20.0f;
    s.bursts = {{0.5f, 7}};
    s.gravity = {0, -10, 0};
    s.direction = {0, 1, 0};
    s.coneAngleDegrees = 10.0f;
    return s;
}

TEST(ParticleSimulation, EmitsAtItsRateAndBurstsThenStopsAfterOneCycle) {
    ParticleSimulation fx(Fountain(), 42);
    fx.Play();
    int emitted = 0;
    std::size_t last = 0;
    for (int i = 0; i < 30; ++i) {  // 0.5 s: 10 by rate, plus the burst at 0.5
        fx.Step(1.0f / 60.0f, {0, 0, 0});
        last = fx.Particles().size();
    }
    emitted = static_cast<int>(last);
    // The rate gives 20 * 0.5 = 10 and the burst 7. One either side of 17 allows for rounding at
    // the edges of the half second.
    EXPECT_GE(emitted, 16);
    EXPECT_LE(emitted, 18);
    for (int i = 0; i < 60; ++i) fx.Step(1.0f / 60.0f, {0, 0, 0});
    EXPECT_FALSE(fx.IsPlaying());  // one cycle, not looping
    // A further second is longer than the 0.5 s lifetime, so the last particles have died too.
    for (int i = 0; i < 60; ++i) fx.Step(1.0f / 60.0f, {0, 0, 0});
    EXPECT_FALSE(fx.IsAlive());
}

TEST(ParticleSimulation, ParticlesFlyOutOfTheConeFallAndFade) {
    ParticleSimulation fx(Fountain(), 7);
    fx.Emit(20, {1, 0, 1});
    fx.Step(0.1f, {1, 0, 1});
    for (const auto& p : fx.Particles()) {
        // In 0.1 s at speed 4 a particle travels about 0.4. At the cone's edge of 10 degrees that
        // is about 0.07 sideways, inside the 0.1 allowed.
        EXPECT_GT(p.position.y, 0.2f);
        EXPECT_NEAR(p.position.x, 1.0f, 0.1f);
        EXPECT_LT(p.velocity.y, 4.0f);  // gravity pulls
        EXPECT_LT(p.color.a, 1.0f);
    }
}

TEST(ParticleSimulation, SameSeedSameParticlesAndCapHolds) {
    auto settings = Fountain();
    settings.maxParticles = 5;
    ParticleSimulation a(settings, 3);
    ParticleSimulation b(settings, 3);
    a.Emit(50, {});
    b.Emit(50, {});
    // Of the 50 requested, the cap lets 5 through.
    ASSERT_EQ(a.Particles().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(a.Particles()[i].velocity, b.Particles()[i].velocity);
}

TEST(ParticleSimulation, StopKeepsLiveParticlesUnlessCleared) {
    ParticleSimulation fx(Fountain(), 1);
    fx.Play();
    fx.Step(0.2f, {});
    ASSERT_FALSE(fx.Particles().empty());
    fx.Stop();
    EXPECT_TRUE(fx.IsAlive());
    const auto count = fx.Particles().size();
    // The particles are at most 0.21 s old, so none can expire and hide a new one in the count.
    fx.Step(0.01f, {});
    EXPECT_EQ(fx.Particles().size(), count);  // no new ones
    fx.Stop(true);
    EXPECT_FALSE(fx.IsAlive());
}

}  // namespace
}  // namespace sa
