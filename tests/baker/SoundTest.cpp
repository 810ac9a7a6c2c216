/*
 * Tests the sound side of the baker: the WAV writer and reader against each other, and the
 * synthesizer on its sample buffers. WAV files go through the temporary directory and are removed
 * at the end of each test. The synthesizer tests add a tone, then inspect either the raw samples
 * or the 16-bit result of Finish.
 */
#include "Synth.h"
#include "WavWriter.h"

#include "TempPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace sa::baker {
namespace {

namespace fs = std::filesystem;

TEST(Wav, RoundTripsSamplesAndFormat) {
    const fs::path file = test::TempPath("sa_wav_roundtrip.wav");
    // Includes both 16-bit extremes, so a clamp or a sign error would show.
    const std::vector<std::int16_t> samples{0, 1, -1, 32767, -32768, 1234, -4321};
    WriteWav(file, samples, 44100);
    const auto wav = ReadWav(file);
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->sampleRate, 44100);
    EXPECT_EQ(wav->bitsPerSample, 16);
    EXPECT_EQ(wav->samples, samples);
    // A 44-byte header and two bytes per sample: 44 + 7 * 2 = 58.
    EXPECT_EQ(fs::file_size(file), 44u + samples.size() * 2);
    fs::remove(file);
}

TEST(Wav, RefusesTruncatedAndForeignFiles) {
    const fs::path file = test::TempPath("sa_wav_bad.wav");
    WriteWav(file, std::vector<std::int16_t>(100, 7), 44100);
    // The full file has 244 bytes; the cut leaves 16 of its 200 data bytes.
    fs::resize_file(file, 60);  // the data chunk claims more than is there
    EXPECT_FALSE(ReadWav(file).has_value());
    {
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f << "not a wave file at all";
    }
    EXPECT_FALSE(ReadWav(file).has_value());
    EXPECT_FALSE(ReadWav(test::TempPath("sa_wav_missing.wav")).has_value());
    fs::remove(file);
}

TEST(Synth, LoopWrapsSoundPastTheEndToTheStart) {
    Synth loop(0.1, true);
    // Runs from 0.08 s to 0.12 s in a 0.1 s buffer, so 20 ms pass the end. A loop must carry them
    // to the start; a one-shot must drop them.
    loop.Tone(0.08, 0.04, 440, 440, 1.0, Wave::Sine, {0.001, 0, 0.001});
    Synth once(0.1, false);
    once.Tone(0.08, 0.04, 440, 440, 1.0, Wave::Sine, {0.001, 0, 0.001});
    const auto energy = [](const std::vector<float>& s, size_t from, size_t to) {
        double e = 0;
        for (size_t i = from; i < to; ++i) {
            e += std::abs(s[i]);
        }
        return e;
    };
    const size_t wrapEnd = Synth::kRate / 100;  // the first 10 ms
    EXPECT_GT(energy(loop.Samples(), 0, wrapEnd), 10.0);
    EXPECT_EQ(energy(once.Samples(), 0, wrapEnd), 0.0);
}

TEST(Synth, FinishScalesToThePeakAndFadesOneShotEdges) {
    Synth s(0.2, false);
    s.Tone(0, 0.2, 300, 300, 5.0, Wave::Soft, {0.0001, 0, 0});
    const auto out = s.Finish(0.5);
    // Compares magnitudes, so a negative peak counts as well.
    const int peak = std::abs(*std::max_element(out.begin(), out.end(), [](auto a, auto b) {
        return std::abs(a) < std::abs(b);
    }));
    // An amplitude of 5.0 has to be scaled down to about 16383; the slack of 2 covers rounding.
    EXPECT_NEAR(peak, 0.5 * 32767, 2);
    EXPECT_EQ(out.front(), 0);
    EXPECT_EQ(out.back(), 0);
}

}  // namespace
}  // namespace sa::baker
