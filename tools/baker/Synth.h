#pragma once
// A tiny additive synthesiser for the game's short sound effects and its menu loop: swept tones
// with soft envelopes, filtered noise, and a loop mode where sound past the end wraps to the start.
#include <cstdint>
#include <vector>

namespace sa::baker {

enum class Wave { Sine, Triangle, Soft /* square-ish, a few odd harmonics */, Bell };

struct Envelope {
    double attack = 0.005;  // seconds to full level
    double decay = 8.0;     // exponential fall per second after the attack (0 = hold)
    double release = 0.01;  // linear fade at the note's end
};

class Synth {
public:
    static constexpr int kRate = 44100;

    // `loop` makes everything written past the end wrap around to the start.
    Synth(double seconds, bool loop);

    // A tone from `f0` to `f1` Hz (exponential sweep) starting at `start` for `length` seconds.
    void Tone(double start, double length, double f0, double f1, double amp, Wave wave, const Envelope& env,
              double vibratoHz = 0, double vibratoDepth = 0);
    // White noise through a one-pole low-pass whose cutoff sweeps from `c0` to `c1` Hz; `highpass`
    // subtracts the low-passed part instead, for hiss.
    void Noise(double start, double length, double c0, double c1, double amp, const Envelope& env,
               bool highpass = false);

    // Scales to the given peak (0..1) and, for one-shots, fades the first and last milliseconds.
    std::vector<std::int16_t> Finish(double peak) const;
    const std::vector<float>& Samples() const { return _samples; }

private:
    void Add(std::int64_t index, float value);
    static double Level(const Envelope& env, double t, double length);

    std::vector<float> _samples;
    bool _loop;
    std::uint64_t _noise = 0x2545F4914F6CDD1Dull;
};

}  // namespace sa::baker
