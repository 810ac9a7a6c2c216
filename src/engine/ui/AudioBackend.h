#pragma once
// Where audio sources send their sound. The game's default is silent; the window layer installs one
// that plays through the sound card. Clips are named; the backend finds the sound itself.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

namespace sa {

struct SoundRequest {
    std::string clip;
    float volume = 1.0f;
    bool loop = false;
    std::optional<glm::vec3> position;  // set for a sound played at a point in the world
};

class AudioBackend {
public:
    using Voice = std::uint64_t;  // 0 is never a voice

    virtual ~AudioBackend() = default;
    virtual Voice Play(const SoundRequest& request) = 0;
    virtual void Stop(Voice voice) = 0;
    virtual bool IsPlaying(Voice voice) const = 0;
    virtual void SetVolume(Voice voice, float volume) = 0;
    // Once per frame with real seconds elapsed.
    virtual void Update(float realDelta) = 0;

    // The installed backend (a silent one until something else is installed).
    static AudioBackend& Current();
    // Installs `backend`; nullptr puts a fresh silent one back. Voices of the old backend are dropped.
    static void Install(std::unique_ptr<AudioBackend> backend);
};

}  // namespace sa
