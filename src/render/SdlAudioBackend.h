#pragma once
// The game's audio sources made audible: the engine's audio backend over the SDL_mixer output.
// Sounds at a point play at their volume (the arena is seen from above; no panning).
#include <memory>

#include "engine/ui/AudioBackend.h"
#include "render/AudioOutput.h"

namespace sa::render {

class SdlAudioBackend final : public AudioBackend {
public:
    explicit SdlAudioBackend(std::unique_ptr<AudioOutput> output);

    Voice Play(const SoundRequest& request) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;
    void SetVolume(Voice voice, float volume) override;
    void Update(float realDelta) override;

    AudioOutput& Output() { return *_output; }

private:
    std::unique_ptr<AudioOutput> _output;
};

}  // namespace sa::render
