/*
 * Runs animation, audio, particles and the camera on real game objects, stepping the frame loop by
 * hand at the fixture's fixed 60 steps a second, so frame counts translate directly into seconds.
 * The sound backend is a silent one that records what was played, and the tests query it through a
 * pointer kept by the fixture. Several tests also hide or destroy the object to see what its
 * component does then.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/visuals.h"

namespace sa::test {
namespace {

class SceneModels : public UiFixture {
protected:
    void SetUp() override {
        // The base set-up resets the engine, so the backend is installed after it.
        UiFixture::SetUp();
        auto silent = std::make_unique<SilentAudioBackend>();
        // Taken before the move below hands over ownership; the fixture only borrows the backend,
        // until TearDown uninstalls it.
        audio = silent.get();
        AudioBackend::Install(std::move(silent));
    }
    void TearDown() override {
        AudioBackend::Install(nullptr);
        UiFixture::TearDown();
    }
    SilentAudioBackend* audio = nullptr;
};

TEST_F(SceneModels, AnimatorConsumesItsTriggerOnTheFrameLoop) {
    auto controller = std::make_shared<AnimatorController>();
    controller->parameters = {{"reset", AnimatorParameterType::Trigger, false}};
    controller->states = {{"Closed", 1.0f, true}, {"Opening", 3.0f, false}};
    // The empty source name makes this a transition from any state, so a trigger left set could
    // fire it again on later frames.
    controller->transitions = {{"", "Opening", {{"reset"}}, -1.0f}};
    GameObject& egg = GameObject::Create("Egg");
    auto& animator = egg.AddComponent<Animator>();
    animator.SetController(controller);
    animator.SetTrigger("reset");
    FrameLoop::RunFrame();
    EXPECT_EQ(animator.CurrentState(), "Opening");
    EXPECT_FALSE(animator.IsTriggerSet("reset"));
    FrameLoop::RunFrames(10);
    EXPECT_EQ(animator.StateChanges(), 1u);  // consumed: the any-state transition fires once
    // Set while the object is hidden: nothing runs until it is shown again, from the entry state.
    egg.SetActive(false);
    animator.SetTrigger("reset");
    FrameLoop::RunFrames(3);
    // The trigger waits unconsumed because a hidden object's animator does not advance.
    EXPECT_TRUE(animator.IsTriggerSet("reset"));
}

TEST_F(SceneModels, AudioSourcePlaysStopsAndEndsWithItsObject) {
    audio->SetClipLength("spin", 0.5f);
    GameObject& wheel = GameObject::Create("Wheel");
    auto& source = wheel.AddComponent<AudioSource>();
    source.clip = "spinLoop";
    source.loop = true;
    source.SetVolume(0.7f);
    source.Play();
    source.PlayOneShot("click", 0.5f);
    EXPECT_TRUE(source.isPlaying());
    FrameLoop::RunFrames(120);
    EXPECT_TRUE(source.isPlaying());
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(audio->PlayingCount(), 0u);
    ASSERT_EQ(audio->History().size(), 2u);
    // A one-shot's volume is scaled by the source's own: 0.5 * 0.7 = 0.35.
    EXPECT_FLOAT_EQ(audio->History()[1].volume, 0.35f);

    source.clip = "spin";
    source.loop = false;
    source.Play();
    FrameLoop::RunFrames(40);  // 0.67 s: a 0.5 s clip is over
    EXPECT_FALSE(source.isPlaying());

    // A looping clip does not run out, so the count below can drop to one only if destroying the
    // object ends it.
    source.loop = true;
    source.Play();
    AudioSource::PlayClipAtPoint("death", {1.0f, 0.0f, 2.0f}, 0.9f);
    Destroy(&wheel);
    FrameLoop::RunFrame();
    EXPECT_EQ(audio->PlayingCount(), 1u);  // the clip left at a point outlives the object
    EXPECT_EQ(audio->History().back().position, (Vec3{1.0f, 0.0f, 2.0f}));
}

TEST_F(SceneModels, ParticleEffectRunsWithItsObject) {
    GameObject& fx = GameObject::Create("Sparks");
    fx.transform().SetPosition({3.0f, 0.0f, 4.0f});
    auto& particles = fx.AddComponent<ParticleSystem>();
    particles.main().rateOverTime = 30.0f;
    particles.main().startLifetime = 2.0f;
    particles.Play();
    FrameLoop::RunFrames(30);
    EXPECT_TRUE(particles.isPlaying());
    // Half a second at 30 a second is about 15 particles, and none has reached its 2 s lifetime;
    // the bound leaves room for how emission is rounded.
    EXPECT_GE(particles.particles().size(), 10u);
    EXPECT_NEAR(particles.particles().front().position.x, 3.0f, 2.0f);
    fx.SetActive(false);  // switching the effect off clears it
    EXPECT_TRUE(particles.particles().empty());
    fx.SetActive(true);
    // Playing resumes on activation, with no second call to Play.
    EXPECT_TRUE(particles.isPlaying());
}

TEST_F(SceneModels, MainCameraMapsWorldAndScreen) {
    Screen::SetSize(1280, 720);
    GameObject& go = GameObject::Create("Camera");
    go.SetTag("MainCamera");
    auto& camera = go.AddComponent<Camera>();
    camera.orthographicSize = 10.0f;
    // Top-down, 6.5 above the origin, world +Z at the top of the screen.
    go.transform().SetPosition({0.0f, 6.5f, 0.0f});
    go.transform().SetRotation(math::Euler(90.0f, 0.0f, 0.0f));
    ASSERT_EQ(Camera::main(), &camera);
    // Half the height is 10 units, so 720 pixels span 20 units, or 36 pixels a unit. The point
    // lands at (712, 540), and z is its distance from the camera, which the way back needs to find
    // the same point.
    const Vec3 screen = camera.WorldToScreenPoint({2.0f, 0.0f, 5.0f});
    EXPECT_NEAR(screen.x, 640.0f + 2.0f * 36.0f, 1e-3f);  // 720 px for 20 units
    EXPECT_NEAR(screen.y, 360.0f + 5.0f * 36.0f, 1e-3f);
    EXPECT_NEAR(screen.z, 6.5f, 1e-4f);
    const Vec3 back = camera.ScreenToWorldPoint(screen);
    EXPECT_NEAR(back.x, 2.0f, 1e-4f);
    EXPECT_NEAR(back.z, 5.0f, 1e-4f);
    go.SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace sa::test
