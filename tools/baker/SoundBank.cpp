/*
 * Builds each sound clip in code and writes it as a WAV file. Clips lists the clip names with
 * their use and loop flag, and Builders maps the same names to functions that layer tones and
 * noise in a Synth. Write walks Clips, runs the matching builder, scales the result to a peak and
 * collects a JSON entry for it. A new clip needs an entry in both tables: a name that Builders
 * lacks makes its at() throw.
 */
#include "SoundBank.h"

#include "Synth.h"
#include "WavWriter.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace sa::baker {

namespace {

// Twelve semitones double the frequency. C5 is 3, so it gives 440 * 2^(3/12), about 523.25 Hz.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Named notes, as semitones from A4.
constexpr int C4 = -9, D4 = -7, E4 = -5, F4 = -4, G4 = -2, A4 = 0, B4 = 2, C5 = 3, D5 = 5, E5 = 7, G5 = 10,
              A5 = 12, B5 = 14, C6 = 15, E6 = 19, G6 = 22;

// Passing the same note as start and end frequency makes the sweep factor 1, so the pitch holds
// still while the bell fades.
void Pling(Synth& s, double at, double length, int note, double amp, double decay = 7) {
    s.Tone(at, length, Note(note), Note(note), amp, Wave::Bell, {0.004, decay, 0.02});
}

// Two rising sweeps, the quieter one an octave above the other: 840 to 1800 Hz over 420 to 900 Hz.
Synth Eat() {
    Synth s(0.16, false);
    s.Tone(0, 0.12, 420, 900, 0.8, Wave::Sine, {0.003, 22, 0.02});
    s.Tone(0, 0.09, 840, 1800, 0.2, Wave::Triangle, {0.003, 30, 0.02});
    return s;
}

Synth Boost() {
    Synth s(0.5, false);
    s.Noise(0, 0.5, 300, 3200, 0.9, {0.08, 3.5, 0.12});
    s.Tone(0, 0.45, 110, 260, 0.35, Wave::Triangle, {0.05, 3, 0.1});
    return s;
}

// A falling tone with a 7 Hz vibrato of 3 percent, a lower one that joins 0.02 seconds later, and
// a short noise burst for the impact.
Synth Death() {
    Synth s(0.9, false);
    s.Tone(0, 0.85, 660, 110, 0.7, Wave::Triangle, {0.01, 2.2, 0.15}, 7, 0.03);
    s.Tone(0.02, 0.6, 330, 70, 0.35, Wave::Sine, {0.01, 3, 0.1});
    s.Noise(0, 0.25, 900, 200, 0.35, {0.003, 12, 0.05});
    return s;
}

Synth CritterHit() {
    Synth s(0.1, false);
    s.Tone(0, 0.08, 1300, 2100, 0.6, Wave::Sine, {0.004, 25, 0.02});
    return s;
}

// One chirp rises, the next falls, and at 0.26 seconds noise and a low tone land together as a
// pop. The second chirp lasts until 0.29, so it overlaps the pop.
Synth CritterKill() {
    Synth s(0.42, false);
    s.Tone(0, 0.12, 1700, 2700, 0.6, Wave::Sine, {0.005, 10, 0.02});
    s.Tone(0.13, 0.16, 2400, 1300, 0.55, Wave::Sine, {0.005, 9, 0.03});
    s.Noise(0.26, 0.12, 2500, 600, 0.4, {0.002, 30, 0.03});
    s.Tone(0.26, 0.14, 500, 900, 0.4, Wave::Sine, {0.003, 25, 0.03});
    return s;
}

Synth ButtonClick() {
    Synth s(0.07, false);
    s.Tone(0, 0.06, 1500, 1100, 0.7, Wave::Sine, {0.001, 70, 0.01});
    s.Noise(0, 0.01, 4000, 4000, 0.25, {0.0005, 300, 0.002});
    return s;
}

Synth SnakeVoice() {
    // A friendly "sss" with a little rising chirp on top.
    Synth s(0.38, false);
    // The first layer is low-passed noise for the body of the hiss; the next is the high-passed
    // remainder, much quieter, for its edge.
    s.Noise(0, 0.36, 3500, 2500, 0.55, {0.04, 4, 0.12});
    s.Noise(0, 0.36, 4000, 4000, 0.15, {0.04, 5, 0.12}, true);
    s.Tone(0.0, 0.16, 600, 950, 0.45, Wave::Sine, {0.01, 10, 0.03});
    return s;
}

Synth CoinClip() {
    Synth s(0.45, false);
    Pling(s, 0, 0.09, B5, 0.55, 12);
    // Starts 0.01 seconds before the first note ends, so there is no gap, and ends at 0.45,
    // exactly the clip's length.
    Pling(s, 0.08, 0.37, E6, 0.7, 8);
    return s;
}

Synth WheelTick() {
    Synth s(0.04, false);
    s.Tone(0, 0.03, 2300, 1800, 0.6, Wave::Sine, {0.0005, 140, 0.005});
    s.Noise(0, 0.006, 3000, 3000, 0.3, {0.0005, 400, 0.002});
    return s;
}

Synth SpinLoop() {
    // One second that loops: eight soft ratchet ticks over a low whir with whole cycles per loop.
    Synth s(1.0, true);
    // 96 Hz for one second is 96 whole cycles, so the wave meets itself at the seam. With no decay
    // and no release the level holds right up to the end.
    s.Tone(0, 1.0, 96, 96, 0.12, Wave::Triangle, {0.0001, 0, 0});
    for (int i = 0; i < 8; ++i) {
        s.Tone(i * 0.125, 0.03, 1900, 1500, 0.5, Wave::Sine, {0.0008, 120, 0.005});
    }
    return s;
}

Synth Win() {
    Synth s(1.0, false);
    const std::array<int, 4> notes{C5, E5, G5, C6};
    for (size_t i = 0; i < notes.size(); ++i) {
        // The four notes start 0.1 seconds apart and the last ends at 0.9. The chord below runs
        // from 0.4 to 1.0 and carries the tail.
        Pling(s, i * 0.1, 0.6, notes[i], 0.5, 5);
    }
    for (const int n : {C5, E5, G5}) {
        s.Tone(0.4, 0.6, Note(n), Note(n), 0.22, Wave::Soft, {0.02, 3, 0.2});
    }
    return s;
}

Synth LevelUp() {
    Synth s(1.2, false);
    const std::array<int, 6> notes{G4, C5, E5, G5, C6, E6};
    for (size_t i = 0; i < notes.size(); ++i) {
        Pling(s, i * 0.075, 0.5, notes[i], 0.45, 6);
    }
    // Two held notes from 0.45 to 1.2 seconds fill the clip to its end while the run of bells dies
    // away. The upper one wavers slightly at 5.5 Hz.
    s.Tone(0.45, 0.75, Note(C6), Note(C6), 0.3, Wave::Soft, {0.02, 2.5, 0.25}, 5.5, 0.006);
    s.Tone(0.45, 0.75, Note(G5), Note(G5), 0.2, Wave::Soft, {0.02, 2.5, 0.25});
    Pling(s, 0.6, 0.5, G6, 0.25, 6);
    return s;
}

Synth EggOpen() {
    Synth s(1.1, false);
    s.Noise(0, 0.05, 3000, 1200, 0.7, {0.001, 45, 0.01});
    s.Noise(0.12, 0.06, 3500, 1000, 0.8, {0.001, 40, 0.01});
    s.Tone(0.12, 0.1, 300, 180, 0.4, Wave::Sine, {0.002, 30, 0.02});
    const std::array<int, 5> sparkle{E5, G5, C6, E6, G6};
    for (size_t i = 0; i < sparkle.size(); ++i) {
        // The last three notes run past the clip's 1.1 seconds, the final one to 1.27. Synth drops
        // samples beyond the end of a one-shot, and its closing fade softens the cut.
        Pling(s, 0.25 + i * 0.08, 0.7, sparkle[i], 0.35, 5);
    }
    return s;
}

Synth MenuMusic() {
    // Eight seconds at 120 beats a minute: C, A minor, F, G, each two beats, twice over.
    constexpr double beat = 0.5;
    // 16 beats of half a second give 8 seconds. The eight chord bars and the 32 melody steps must
    // both fill this length for the loop to join up.
    Synth s(16 * beat, true);
    const std::array<std::array<int, 3>, 4> chords{{{C4, E4, G4}, {A4 - 12, C4, E4}, {F4 - 12, A4 - 12, C4}, {G4 - 12, B4 - 12, D4}}};
    for (int bar = 0; bar < 8; ++bar) {
        const auto& chord = chords[static_cast<size_t>(bar % 4)];
        const double at = bar * 2 * beat;
        // The bass holds the chord's first note an octave lower for the whole bar, one second.
        s.Tone(at, 2 * beat, Note(chord[0] - 12), Note(chord[0] - 12), 0.35, Wave::Triangle, {0.01, 1.2, 0.08});
        for (int k = 0; k < 4; ++k) {
            for (const int n : chord) {
                // The whole chord is struck every quarter second, four times a bar, quietly enough
                // to stay behind the melody.
                s.Tone(at + k * beat / 2, beat / 2, Note(n), Note(n), 0.07, Wave::Soft, {0.01, 6, 0.04});
            }
        }
    }
    // One entry per quarter second, so four entries lie over each bar. The value -99 marks a rest,
    // which leaves the last step free before the loop starts again.
    const std::array<int, 32> melody{E5, G5, A5, G5, E5, D5, C5, D5, E5, C5, A4, C5, E5, D5, C5, A4,
                                     A4, C5, F4 + 12, A5 - 12, C5, A4, F4, A4, B4, D5, G5, D5, B4, D5, G4, -99};
    for (size_t i = 0; i < melody.size(); ++i) {
        if (melody[i] == -99) {
            continue;
        }
        // Each note lasts 95 percent of its step, which leaves a small gap so that repeated notes
        // stay distinct.
        s.Tone(static_cast<double>(i) * beat / 2, beat / 2 * 0.95, Note(melody[i]), Note(melody[i]), 0.22,
               Wave::Bell, {0.006, 4, 0.05});
    }
    return s;
}

// The keys are views of string literals, so they stay valid for as long as the program runs.
const std::map<std::string_view, std::function<Synth()>>& Builders() {
    static const std::map<std::string_view, std::function<Synth()>> builders{
        {"eat", Eat},
        {"boost", Boost},
        {"death", Death},
        {"critter_hit", CritterHit},
        {"critter_kill", CritterKill},
        {"button_click", ButtonClick},
        {"snake_voice", SnakeVoice},
        {"coin", CoinClip},
        {"wheel_tick", WheelTick},
        {"spin_loop", SpinLoop},
        {"win", Win},
        {"level_up", LevelUp},
        {"egg_open", EggOpen},
        {"menu_music", MenuMusic},
    };
    return builders;
}

}  // namespace

const std::vector<ClipInfo>& SoundBank::Clips() {
    static const std::vector<ClipInfo> clips{
        {"eat", "a snake eats a piece of food", false},
        {"boost", "the local snake starts boosting", false},
        {"death", "the local snake dies; the game-over panel opens", false},
        {"critter_hit", "a critter is touched and scatters", false},
        {"critter_kill", "a critter dies (its kill sound)", false},
        {"button_click", "a menu or HUD button is pressed", false},
        {"snake_voice", "the menu switches panels", false},
        {"coin", "wheel coins are counted in; coins are paid", false},
        {"wheel_tick", "a wheel peg passes the pointer", false},
        {"spin_loop", "while the wheel turns", true},
        {"win", "a wheel prize, an unlock, a progress-road payment", false},
        {"level_up", "a level is reached", false},
        {"egg_open", "a golden egg opens on the progress road or runner", false},
        {"menu_music", "menu background music", true},
    };
    return clips;
}

// The paths in the returned JSON start with "sounds/" whatever folder is passed in. The length in
// seconds comes from the real sample count, so it matches the written file.
nlohmann::json SoundBank::Write(const std::filesystem::path& folder) const {
    nlohmann::json out = nlohmann::json::object();
    for (const ClipInfo& clip : Clips()) {
        const Synth synth = Builders().at(clip.name)();
        // Effects peak a little below full scale; the music sits quieter under them.
        const auto samples = synth.Finish(clip.name == "menu_music" ? 0.45 : 0.8);
        const std::string file = std::string(clip.name) + ".wav";
        WriteWav(folder / file, samples, Synth::kRate);
        out[std::string(clip.name)] = {{"file", "sounds/" + file},
                                       {"seconds", static_cast<double>(samples.size()) / Synth::kRate},
                                       {"loop", clip.loop},
                                       {"use", clip.use}};
    }
    return out;
}

}  // namespace sa::baker
