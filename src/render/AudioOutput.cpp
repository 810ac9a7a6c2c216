/*
 * Turns clip names into sound on a fixed pool of mixer channels. Play loads a clip once into a
 * cache, lets SDL_mixer pick a free channel and stamps that channel with a fresh voice number,
 * which later calls find again by scanning the channels. Two arrays indexed by channel hold the
 * voice and its own volume; they are sized only once the device opens, so on a silent output every
 * lookup comes back empty. The level sent to the mixer is the voice's own volume times the master.
 */
#include "render/AudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include "core/Log.h"

namespace sa::render {

namespace {
constexpr int kChannels = 32;

#if defined(__linux__)
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// alsa-lib writes its own lines to stderr while SDL probes a machine without a sound card (eight of
// them before our one warning says sound is off). The library is shared with SDL's own loading of it,
// so a handler set here holds for SDL's use; it stays loaded for the process's life.
void QuietAlsaMessages() {
    void* const alsa = dlopen("libasound.so.2", RTLD_LAZY);
    // Without the library or the symbol the default messages simply stay on.
    if (alsa == nullptr) return;
    void* const symbol = dlsym(alsa, "snd_lib_error_set_handler");
    if (symbol == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    SetHandler setHandler = nullptr;
    std::memcpy(&setHandler, &symbol, sizeof setHandler);  // a data pointer from dlsym, as POSIX allows
    setHandler(&IgnoreAlsaMessage);
}
#else
void QuietAlsaMessages() {}
#endif

// Clamping keeps the result within 0 to MIX_MAX_VOLUME (128), so 0.5 gives 64. A negative value
// would make Mix_Volume a mere query and leave the level unchanged.
int MixVolume(const float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

struct AudioOutput::Chunk {
    Mix_Chunk* chunk = nullptr;
    ~Chunk() {
        if (chunk != nullptr) Mix_FreeChunk(chunk);
    }
};

AudioOutput::AudioOutput(std::filesystem::path soundsFolder, const bool enabled) : _folder(std::move(soundsFolder)) {
    if (!enabled) return;
    // Has to run before the audio subsystem starts, because that is when the probing prints.
    QuietAlsaMessages();
    _audio = SdlLease(SdlPart::Audio);
    if (!_audio.Ok()) return;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log::Warning("### Audio ### cannot open the audio device ({}); sound is off", Mix_GetError());
        return;
    }
    _open = true;
    // The channel count and both array sizes must agree, since Play uses the mixer's channel
    // number as an index.
    Mix_AllocateChannels(kChannels);
    _channelVoice.assign(kChannels, 0);
    _channelVolume.assign(kChannels, 1.0f);
}

AudioOutput::~AudioOutput() {
    if (_open) {
        // Channels stop before the samples they read are freed, and the samples are freed while
        // the mixer is still open. The SDL lease is a member, so it is released after this body.
        Mix_HaltChannel(-1);
        _chunks.clear();
        Mix_CloseAudio();
    }
}

// Load builds a file path from the name, so separators and parent steps are refused: "step.1"
// passes, while "a/b", ".x" and "a..b" do not.
bool AudioOutput::IsUsableClipName(const std::string_view clip) {
    if (clip.empty() || clip.size() > 128 || clip.front() == '.' || clip.find("..") != std::string_view::npos) return false;
    return std::all_of(clip.begin(), clip.end(), [](const char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.' || c == ' ';
    });
}

// A failed load is cached as null, so a missing clip is looked for and logged only once. The map
// keeps ownership of the returned chunk.
AudioOutput::Chunk* AudioOutput::Load(const std::string_view clip) {
    if (const auto it = _chunks.find(clip); it != _chunks.end()) return it->second.get();
    const std::filesystem::path file = _folder / (std::string(clip) + ".wav");
    auto chunk = std::make_unique<Chunk>();
    chunk->chunk = Mix_LoadWAV(file.string().c_str());
    if (chunk->chunk == nullptr) {
        log::Warning("### Audio ### no sound '{}' ({})", clip, Mix_GetError());
        chunk.reset();
    }
    // Taken before the move, which leaves the unique_ptr empty.
    Chunk* const raw = chunk.get();
    _chunks.emplace(std::string(clip), std::move(chunk));
    return raw;
}

AudioOutput::Voice AudioOutput::Play(const std::string_view clip, const float volume, const bool loop) {
    if (!_open) return 0;
    if (!IsUsableClipName(clip)) {
        log::Warning("### Audio ### refused clip name '{}'", clip);
        return 0;
    }
    Chunk* const chunk = Load(clip);
    if (chunk == nullptr) return 0;
    // Channel -1 asks for a free one; when all are busy the call fails and the new sound is
    // dropped. A loop count of -1 repeats endlessly, 0 plays once.
    const int channel = Mix_PlayChannel(-1, chunk->chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return 0;
    const auto c = static_cast<std::size_t>(channel);
    const Voice voice = _nextVoice++;
    // Zero means no voice, so the counter skips it when it wraps around.
    if (_nextVoice == 0) _nextVoice = 1;
    _channelVoice[c] = voice;
    _channelVolume[c] = std::clamp(volume, 0.0f, 1.0f);
    // A channel keeps its level after a sound ends, so it is set afresh here: volume 0.5 at master
    // 0.5 gives 32.
    Mix_Volume(channel, MixVolume(_channelVolume[c] * _master));
    return voice;
}

int AudioOutput::ChannelOf(const Voice voice) const {
    if (voice == 0) return -1;
    for (std::size_t c = 0; c < _channelVoice.size(); ++c) {
        // A finished channel may have been handed to a newer voice; the handle then no longer matches.
        if (_channelVoice[c] == voice && Mix_Playing(static_cast<int>(c)) != 0) return static_cast<int>(c);
    }
    return -1;
}

void AudioOutput::Stop(const Voice voice) {
    const int channel = ChannelOf(voice);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    _channelVoice[static_cast<std::size_t>(channel)] = 0;
}

void AudioOutput::SetVolume(const Voice voice, const float volume) {
    const int channel = ChannelOf(voice);
    if (channel < 0) return;
    const auto c = static_cast<std::size_t>(channel);
    // Stored without the master scale, so that a later master change can recompute the level from
    // it.
    _channelVolume[c] = std::clamp(volume, 0.0f, 1.0f);
    Mix_Volume(channel, MixVolume(_channelVolume[c] * _master));
}

bool AudioOutput::IsPlaying(const Voice voice) const { return ChannelOf(voice) >= 0; }

void AudioOutput::StopAll() {
    if (!_open) return;
    Mix_HaltChannel(-1);
    std::fill(_channelVoice.begin(), _channelVoice.end(), 0);
}

void AudioOutput::SetMasterVolume(const float volume) {
    _master = std::clamp(volume, 0.0f, 1.0f);
    // Own volumes are left untouched, so muting and unmuting restores them: 0.5 goes to level 0,
    // then back to 64.
    for (std::size_t c = 0; c < _channelVolume.size(); ++c) {
        Mix_Volume(static_cast<int>(c), MixVolume(_channelVolume[c] * _master));
    }
}

}  // namespace sa::render
