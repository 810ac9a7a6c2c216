/*
 * Plays a generated WAV clip through AudioOutput, directly and through the SdlAudioBackend that
 * owns one, without needing sound hardware. Each fixture case works in its own folder and names an
 * SDL driver in the environment before it builds the output, because SDL reads that name when
 * audio is opened. The handle from Play links the later calls, and 0 means that nothing started.
 * The clip name rules are checked on their own, with no folder or device.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "render/AudioOutput.h"
#include "render/SdlAudioBackend.h"

namespace sa::render {
namespace {

// A short mono 16-bit tone, enough for the mixer to load and play.
void WriteWav(const std::filesystem::path& file, const int samples) {
    std::ofstream out(file, std::ios::binary);
    const auto u32 = [&](const std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](const std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus 2 per
    // sample, so 44100 samples give 88236.
    u32(36 + static_cast<std::uint32_t>(samples) * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(22050 * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(static_cast<std::uint32_t>(samples) * 2);
    // A step of 0.1 radians repeats about every 63 samples, near 351 Hz at this rate. Going
    // through int16_t first keeps the negative half of the wave as two's complement bits.
    for (int i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.1))));
}

class AudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test process: CTest runs the cases side by side.
        folder = std::filesystem::temp_directory_path() /
                 ("sa_render_audio_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        // 44100 samples at 22050 a second make a two-second clip.
        WriteWav(folder / "eat.wav", 22050 * 2);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a driver name left here would carry
        // over into the next case.
        unsetenv("SDL_AUDIODRIVER");
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

TEST_F(AudioOutputTest, PlaysStopsAndForgetsFinishedVoicesOnADevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioOutput audio(folder, true);
    ASSERT_TRUE(audio.Available());
    const AudioOutput::Voice voice = audio.Play("eat", 0.5f, true);
    EXPECT_NE(voice, 0u);
    EXPECT_TRUE(audio.IsPlaying(voice));
    audio.SetVolume(voice, 0.2f);
    // Silence is not a stop: at master volume 0 the voice must still count as playing.
    audio.SetMasterVolume(0.0f);
    EXPECT_TRUE(audio.IsPlaying(voice));
    audio.Stop(voice);
    EXPECT_FALSE(audio.IsPlaying(voice));
    // A stale handle never stops the newer voice that took its channel.
    const AudioOutput::Voice next = audio.Play("eat", 1.0f, true);
    audio.Stop(voice);
    EXPECT_TRUE(audio.IsPlaying(next));
    audio.StopAll();
    EXPECT_FALSE(audio.IsPlaying(next));
}

TEST_F(AudioOutputTest, MissingAndUnusableClipsPlayNothing) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioOutput audio(folder, true);
    ASSERT_TRUE(audio.Available());
    EXPECT_EQ(audio.Play("no-such-clip", 1.0f, false), 0u);
    // Asking again must give the same answer after the first lookup has failed.
    EXPECT_EQ(audio.Play("no-such-clip", 1.0f, false), 0u);
    for (const char* bad : {"../eat", "sub/eat", "/tmp/eat", "", ".hidden", "a\\b"}) {
        EXPECT_EQ(audio.Play(bad, 1.0f, false), 0u) << bad;
    }
}

TEST_F(AudioOutputTest, SilentWithoutADeviceAndWhenSwitchedOff) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioOutput broken(folder, true);
    EXPECT_FALSE(broken.Available());
    EXPECT_EQ(broken.Play("eat", 1.0f, false), 0u);
    // No voice was ever handed out here, so these calls must cope with an unknown handle and no
    // device.
    broken.Stop(1);
    broken.StopAll();
    broken.SetMasterVolume(0.5f);

    AudioOutput off(folder, false);
    EXPECT_FALSE(off.Available());
    EXPECT_EQ(off.Play("eat", 1.0f, true), 0u);
}

TEST_F(AudioOutputTest, TheEngineBackendPlaysClipsByName) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudioBackend backend(std::make_unique<AudioOutput>(folder, true));
    const auto voice = backend.Play(SoundRequest{"eat", 0.7f, true, std::nullopt});
    ASSERT_NE(voice, 0u);
    EXPECT_TRUE(backend.IsPlaying(voice));
    backend.SetVolume(voice, 0.1f);
    backend.Update(0.016f);
    backend.Stop(voice);
    EXPECT_FALSE(backend.IsPlaying(voice));
    EXPECT_EQ(backend.Play(SoundRequest{"../eat", 1.0f, false, glm::vec3{1.0f, 0.0f, 2.0f}}), 0u);
}

TEST(AudioClipNames, OnlyPlainWords) {
    EXPECT_TRUE(AudioOutput::IsUsableClipName("Eat_01"));
    EXPECT_TRUE(AudioOutput::IsUsableClipName("wheel spin"));
    // Every letter is acceptable by itself, so only the length can cause the refusal.
    EXPECT_FALSE(AudioOutput::IsUsableClipName(std::string(200, 'a')));
    EXPECT_FALSE(AudioOutput::IsUsableClipName("x..y"));
}

}  // namespace
}  // namespace sa::render
