/*
 * Plays a component's sounds through the installed backend, keeping the voice handles so they can
 * be stopped later. The main clip has a single voice, with 0 meaning none, and one-shots collect
 * in a list. Volume and position are handed over when a sound starts.
 */
#include "engine/ui/AudioSource.h"

#include <algorithm>

#include "platform/engine_gameobject.h"

namespace sa {

// Voices are left out on purpose: with shared handles, stopping the copy would silence the
// original.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip(other.clip), loop(other.loop), playOnAwake(other.playOnAwake), mute(other.mute),
      _volume(other._volume) {}

void AudioSource::SetVolume(const float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    if (_voice != 0) AudioBackend::Current().SetVolume(_voice, mute ? 0.0f : _volume);
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    auto& audio = AudioBackend::Current();
    // Restarting replaces the old voice; otherwise it would play on with no handle left to stop
    // it.
    if (_voice != 0) audio.Stop(_voice);
    _voice = 0;
    if (clip.empty()) return;
    _voice = audio.Play({clip, mute ? 0.0f : _volume, loop, transform().position()});
}

void AudioSource::PlayOneShot(const std::string& oneShot, const float volumeScale) {
    if (oneShot.empty()) return;
    auto& audio = AudioBackend::Current();
    // Finished voices are dropped here, so the list doesn't grow with each shot.
    std::erase_if(_oneShots, [&audio](const AudioBackend::Voice v) { return !audio.IsPlaying(v); });
    const float v = mute ? 0.0f : std::clamp(_volume * volumeScale, 0.0f, 1.0f);
    _oneShots.push_back(audio.Play({oneShot, v, false, transform().position()}));
}

void AudioSource::Stop() {
    auto& audio = AudioBackend::Current();
    if (_voice != 0) audio.Stop(_voice);
    _voice = 0;
    for (const auto v : _oneShots) audio.Stop(v);
    _oneShots.clear();
}

bool AudioSource::isPlaying() const { return _voice != 0 && AudioBackend::Current().IsPlaying(_voice); }

// Keeps no handle, so no source's Stop reaches this sound.
void AudioSource::PlayClipAtPoint(const std::string& clipName, const Vec3& position, const float volume) {
    if (clipName.empty()) return;
    AudioBackend::Current().Play({clipName, std::clamp(volume, 0.0f, 1.0f), false, position});
}

}  // namespace sa
