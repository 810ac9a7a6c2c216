#pragma once
// Plays the game's sound clips (assets/sounds/<clip>.wav) through SDL_mixer. Without an audio device,
// or when switched off, it stays silent and every call is harmless; start-up never fails on sound.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/SdlRuntime.h"

namespace sa::render {

class AudioOutput {
public:
    // A voice handle; 0 means "nothing is playing".
    using Voice = std::uint32_t;

    // `enabled` false gives a silent output without touching any device (headless runs).
    AudioOutput(std::filesystem::path soundsFolder, bool enabled);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool Available() const { return _open; }

    // Starts a clip at `volume` (0..1), looping until stopped when `loop`; 0 when silent, the name is
    // unusable or the clip is missing (reported once per clip).
    Voice Play(std::string_view clip, float volume, bool loop);
    void Stop(Voice voice);
    void SetVolume(Voice voice, float volume);
    bool IsPlaying(Voice voice) const;
    void StopAll();
    // Scales every voice, now and later (the player's sound switch sets 0 or 1).
    void SetMasterVolume(float volume);
    float MasterVolume() const { return _master; }

    // A clip name must be a plain word of letters, digits, '_', '-', '.' or ' ' (no folders).
    static bool IsUsableClipName(std::string_view clip);

private:
    struct Chunk;
    Chunk* Load(std::string_view clip);
    int ChannelOf(Voice voice) const;

    std::filesystem::path _folder;
    SdlLease _audio;
    bool _open = false;
    float _master = 1.0f;
    std::map<std::string, std::unique_ptr<Chunk>, std::less<>> _chunks;  // nullptr: known missing
    std::vector<Voice> _channelVoice;   // which voice each mixer channel plays now
    std::vector<float> _channelVolume;  // its own volume before the master scale
    Voice _nextVoice = 1;
};

}  // namespace sa::render
