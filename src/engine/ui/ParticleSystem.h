#pragma once
// A particle effect on an object: emits from the object's position while playing; render draws its
// live particles. Stepped with game time.
#include <cstdint>

#include "engine/ui/ParticleSimulation.h"
#include "platform/engine_component.h"

namespace sa {

class ParticleSystem : public Component {
public:
    ParticleSettings& main() { return _simulation.Settings(); }
    const ParticleSettings& main() const { return _simulation.Settings(); }
    void SetSeed(std::uint32_t seed) { _simulation.Seed(seed); }

    void Play() { _simulation.Play(); }
    void Stop(bool clear = false) { _simulation.Stop(clear); }
    void Clear() { _simulation.Clear(); }
    void Emit(int count);
    bool isPlaying() const { return _simulation.IsPlaying(); }
    bool isEmitting() const { return _simulation.IsEmitting(); }
    bool IsAlive() const { return _simulation.IsAlive(); }
    const std::vector<Particle>& particles() const { return _simulation.Particles(); }

    void OnEnable() override;
    void OnDisable() override { _simulation.Stop(true); }
    void Update() override;

private:
    ParticleSimulation _simulation;
};

}  // namespace sa
