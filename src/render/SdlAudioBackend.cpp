/*
 * Forwards each playback call to the owned output, casting voice handles between the two
 * interfaces' types.
 */
#include "render/SdlAudioBackend.h"

namespace sa::render {

// The output must not be null, because the calls below dereference it unchecked.
SdlAudioBackend::SdlAudioBackend(std::unique_ptr<AudioOutput> output) : _output(std::move(output)) {}

AudioBackend::Voice SdlAudioBackend::Play(const SoundRequest& request) {
    return _output->Play(request.clip, request.volume, request.loop);
}

void SdlAudioBackend::Stop(const Voice voice) { _output->Stop(static_cast<AudioOutput::Voice>(voice)); }

bool SdlAudioBackend::IsPlaying(const Voice voice) const {
    return _output->IsPlaying(static_cast<AudioOutput::Voice>(voice));
}

void SdlAudioBackend::SetVolume(const Voice voice, const float volume) {
    _output->SetVolume(static_cast<AudioOutput::Voice>(voice), volume);
}

// Playback needs no per-frame work here, so the elapsed time is ignored.
void SdlAudioBackend::Update(float) {}

}  // namespace sa::render
