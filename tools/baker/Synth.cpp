/*
 * Mixes tones and noise into one buffer of float samples and turns it into 16-bit audio. Tone and
 * Noise compute a wave sample by sample, shape it with Level and sum it through Add, which wraps
 * or drops what falls outside the buffer. Finish comes last: it finds the loudest sample and
 * scales the mix to the wanted peak, so amplitudes matter only relative to each other within a
 * clip.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sa::baker {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

double Shape(Wave wave, double phase) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(phase);
        case Wave::Triangle:
            // The arcsine of a sine is a triangle between -pi/2 and pi/2; the factor brings it to
            // -1 to 1.
            return (2.0 / std::numbers::pi) * std::asin(std::sin(phase));
        case Wave::Soft:
            return (std::sin(phase) + std::sin(3 * phase) / 3.0 + std::sin(5 * phase) / 5.0 * 0.6) * 0.8;
        case Wave::Bell:
            return (std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.15 * std::sin(4.2 * phase)) * 0.7;
    }
    return 0;
}

}  // namespace

// At least one sample is kept, so the wrap in Add has no zero divisor.
Synth::Synth(double seconds, bool loop)
    : _samples(static_cast<size_t>(std::max(1.0, seconds * kRate)), 0.0f), _loop(loop) {}

double Synth::Level(const Envelope& env, double t, double length) {
    double level = 1.0;
    if (t < env.attack) {
        level = t / env.attack;
    } else if (env.decay > 0) {
        level = std::exp(-env.decay * (t - env.attack));
    }
    // The release multiplies whatever level the attack or decay gave, so a note still reaches
    // silence if it is cut off early.
    const double toEnd = length - t;
    if (env.release > 0 && toEnd < env.release) {
        level *= std::max(0.0, toEnd / env.release);
    }
    return level;
}

void Synth::Add(std::int64_t index, float value) {
    const auto n = static_cast<std::int64_t>(_samples.size());
    if (_loop) {
        // The second modulo handles negative indices: with n = 44100, index -1 becomes 44099.
        index = ((index % n) + n) % n;
    } else if (index < 0 || index >= n) {
        return;
    }
    _samples[static_cast<size_t>(index)] += value;
}

void Synth::Tone(double start, double length, double f0, double f1, double amp, Wave wave, const Envelope& env,
                 double vibratoHz, double vibratoDepth) {
    const auto first = static_cast<std::int64_t>(start * kRate);
    const auto count = static_cast<std::int64_t>(length * kRate);
    double phase = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Equal times give equal pitch ratios: 420 to 900 Hz passes about 615 Hz halfway. Both
        // frequencies must be above zero.
        double f = f0 * std::pow(f1 / f0, t / length);
        if (vibratoHz > 0) {
            f *= 1.0 + vibratoDepth * std::sin(kTwoPi * vibratoHz * t);
        }
        // Summing the phase step by step keeps the wave continuous while the frequency changes.
        phase += kTwoPi * f / kRate;
        Add(first + i, static_cast<float>(amp * Level(env, t, length) * Shape(wave, phase)));
    }
}

void Synth::Noise(double start, double length, double c0, double c1, double amp, const Envelope& env,
                  bool highpass) {
    const auto first = static_cast<std::int64_t>(start * kRate);
    const auto count = static_cast<std::int64_t>(length * kRate);
    double low = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // xorshift64: deterministic noise, the same on every bake.
        _noise ^= _noise << 13;
        _noise ^= _noise >> 7;
        _noise ^= _noise << 17;
        // The top 53 bits fill a double exactly and are mapped to the range from -1 up to, but not
        // including, 1.
        const double white = static_cast<double>(_noise >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
        const double cutoff = c0 * std::pow(c1 / c0, t / length);
        const double k = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
        low += k * (white - low);
        const double v = highpass ? white - low : low;
        Add(first + i, static_cast<float>(amp * Level(env, t, length) * v));
    }
}

std::vector<std::int16_t> Synth::Finish(double peak) const {
    float top = 0;
    for (const float s : _samples) {
        top = std::max(top, std::abs(s));
    }
    // A silent buffer gets gain 0 instead of a division by zero.
    const double gain = top > 0 ? peak / top : 0.0;
    std::vector<std::int16_t> out(_samples.size());
    // 44100 / 500 gives 88 samples, about 2 milliseconds, or a quarter of a very short clip. Loops
    // get no fade, since it would be heard as a dip at the seam.
    const size_t fade = _loop ? 0 : std::min<size_t>(_samples.size() / 4, kRate / 500);
    for (size_t i = 0; i < _samples.size(); ++i) {
        double v = _samples[i] * gain;
        if (fade > 0 && i < fade) {
            v *= static_cast<double>(i) / static_cast<double>(fade);
        }
        if (fade > 0 && _samples.size() - 1 - i < fade) {
            v *= static_cast<double>(_samples.size() - 1 - i) / static_cast<double>(fade);
        }
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    }
    return out;
}

}  // namespace sa::baker
