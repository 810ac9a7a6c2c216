#pragma once
// An audio backend that makes no sound but keeps time: a voice plays for its clip's length (one
// second unless told) and every request is remembered, so tests and headless runs can see what
// would have been heard.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/ui/AudioBackend.h"

namespace sa {

class SilentAudioBackend : public AudioBackend {
public:
    static constexpr float kDefaultClipLength = 1.0f;
    static constexpr std::size_t kHistoryLimit = 256;

    Voice Play(const SoundRequest& request) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;
    void SetVolume(Voice voice, float volume) override;
    void Update(float realDelta) override;

    void SetClipLength(const std::string& clip, float seconds);
    // The most recent requests, oldest first (bounded).
    const std::vector<SoundRequest>& History() const { return _history; }
    std::size_t PlayingCount() const { return _voices.size(); }

private:
    struct Playing {
        SoundRequest request;
        float remaining;
    };
    std::map<Voice, Playing> _voices;
    std::map<std::string, float> _lengths;
    std::vector<SoundRequest> _history;
    Voice _next = 1;
};

}  // namespace sa
