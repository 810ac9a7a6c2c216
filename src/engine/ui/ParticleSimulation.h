#pragma once
// A small particle simulation for effects: particles emitted at a rate and in bursts, flying out in a
// cone from the emitter with gravity, fading and shrinking over their lifetime. Render draws the live
// particles; the emitter's own random stream keeps a run repeatable.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/ui/RichText.h"

namespace sa {

struct ParticleBurst {
    float time = 0.0f;  // seconds into the emitter's cycle
    int count = 0;
};

struct ParticleSettings {
    float duration = 1.0f;          // one emission cycle
    bool looping = true;
    float startLifetime = 1.0f;
    float startSpeed = 2.0f;
    float startSize = 0.2f;
    float endSizeFactor = 0.0f;     // size at the end of life as a fraction of the start size
    Rgba startColor{};
    float endAlpha = 0.0f;          // alpha at the end of life as a fraction of the start alpha
    glm::vec3 gravity{0.0f, 0.0f, 0.0f};
    glm::vec3 direction{0.0f, 1.0f, 0.0f};  // cone axis
    float coneAngleDegrees = 25.0f;
    float rateOverTime = 10.0f;     // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    std::size_t maxParticles = 200;
    bool playOnAwake = true;
};

struct Particle {
    glm::vec3 position{};
    glm::vec3 velocity{};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.0f;
    Rgba color{};
};

class ParticleSimulation {
public:
    explicit ParticleSimulation(ParticleSettings settings = {}, std::uint32_t seed = 1);

    ParticleSettings& Settings() { return _settings; }
    const ParticleSettings& Settings() const { return _settings; }
    void Seed(std::uint32_t seed) { _random.seed(seed); }

    // Starts (or restarts) a cycle of emission.
    void Play();
    // Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear() { _particles.clear(); }
    // Emits `count` particles now, playing or not.
    void Emit(int count, const glm::vec3& origin);

    // Advances by dt with the emitter at `origin` (world space).
    void Step(float dt, const glm::vec3& origin);

    bool IsPlaying() const { return _playing; }
    bool IsEmitting() const { return _playing && _emitting; }
    // Playing, or particles still alive.
    bool IsAlive() const { return _playing || !_particles.empty(); }
    const std::vector<Particle>& Particles() const { return _particles; }

private:
    void Spawn(const glm::vec3& origin);
    glm::vec3 RandomDirection();

    ParticleSettings _settings;
    std::mt19937 _random;
    std::vector<Particle> _particles;
    bool _playing = false;
    bool _emitting = false;
    float _cycleTime = 0.0f;
    float _rateCarry = 0.0f;
    std::size_t _nextBurst = 0;
};

}  // namespace sa
