#pragma once
// Plays sound for an object: one clip (looping or not) at a volume, one-shots on top, and sounds left
// at a point in the world. The sound itself comes from the installed audio backend.
#include <string>
#include <vector>

#include "engine/ui/AudioBackend.h"
#include "platform/engine_component.h"
#include "platform/engine_math.h"

namespace sa {

class AudioSource : public Component {
public:
    std::string clip;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    float volume() const { return _volume; }
    // Clamped to 0..1; applies to the clip already playing.
    void SetVolume(float volume);

    void Play();
    // Plays `clip` once at volume × volumeScale without touching the source's own clip.
    void PlayOneShot(const std::string& clip, float volumeScale = 1.0f);
    // Stops the clip and every one-shot of this source.
    void Stop();
    // The source's own clip is sounding.
    bool isPlaying() const;

    // A one-off sound at a world point, independent of any object.
    static void PlayClipAtPoint(const std::string& clip, const Vec3& position, float volume = 1.0f);

    AudioSource() = default;
    // A copy plays nothing yet.
    AudioSource(const AudioSource& other);

    void Awake() override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    float _volume = 1.0f;
    AudioBackend::Voice _voice = 0;
    std::vector<AudioBackend::Voice> _oneShots;
};

}  // namespace sa
