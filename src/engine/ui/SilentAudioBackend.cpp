/*
 * Holds the one backend the whole program plays through, a silent one until another is installed.
 * Play enters a voice in a table with its seconds left, Update counts them down by the caller's
 * delta, and a voice absent from the table is not playing.
 */
#include "engine/ui/SilentAudioBackend.h"

#include <algorithm>

namespace sa {
namespace {

std::unique_ptr<AudioBackend>& Installed() {
    static std::unique_ptr<AudioBackend> backend = std::make_unique<SilentAudioBackend>();
    return backend;
}

}  // namespace

AudioBackend& AudioBackend::Current() { return *Installed(); }

void AudioBackend::Install(std::unique_ptr<AudioBackend> backend) {
    // Null puts a fresh silent backend in place, so Current has an object to return. References
    // taken from Current earlier die with the old backend.
    Installed() = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
}

AudioBackend::Voice SilentAudioBackend::Play(const SoundRequest& request) {
    if (_history.size() >= kHistoryLimit) _history.erase(_history.begin());
    _history.push_back(request);
    const auto length = _lengths.find(request.clip);
    const Voice voice = _next++;
    // The length is fixed here; a later SetClipLength leaves this voice as it is.
    _voices[voice] = {request, length == _lengths.end() ? kDefaultClipLength : length->second};
    return voice;
}

void SilentAudioBackend::Stop(const Voice voice) { _voices.erase(voice); }

bool SilentAudioBackend::IsPlaying(const Voice voice) const { return _voices.contains(voice); }

void SilentAudioBackend::SetVolume(const Voice voice, const float volume) {
    if (const auto it = _voices.find(voice); it != _voices.end()) it->second.request.volume = volume;
}

void SilentAudioBackend::Update(const float realDelta) {
    for (auto it = _voices.begin(); it != _voices.end();) {
        auto& playing = it->second;
        if (!playing.request.loop) playing.remaining -= realDelta;
        // Looping voices last until Stop. A 1 s clip stepped by 0.5 goes at the second step; erase
        // returns the next valid iterator.
        it = !playing.request.loop && playing.remaining <= 0.0f ? _voices.erase(it) : std::next(it);
    }
}

void SilentAudioBackend::SetClipLength(const std::string& clip, const float seconds) {
    _lengths[clip] = std::max(0.0f, seconds);
}

}  // namespace sa
