#include "engine/ui/ParticleSystem.h"

#include "platform/engine_gameobject.h"
#include "platform/engine_time.h"

namespace sa {

void ParticleSystem::Emit(const int count) { _simulation.Emit(count, transform().position()); }

void ParticleSystem::OnEnable() {
    // Showing an effect's object starts it, as switching effects on and off in the game expects.
    if (_simulation.Settings().playOnAwake) _simulation.Play();
}

void ParticleSystem::Update() { _simulation.Step(Time::deltaTime(), transform().position()); }

}  // namespace sa
