/*
 * Keeps a pool of live particles and the state of an emission cycle. Step first ages and moves the
 * particles already alive, then emits new ones, so a newborn is not moved until the next step.
 * Emission by rate, by burst and by direct call ends in Spawn, which enforces the particle limit.
 */
#include "engine/ui/ParticleSimulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

namespace sa {

ParticleSimulation::ParticleSimulation(ParticleSettings settings, const std::uint32_t seed)
    : _settings(std::move(settings)), _random(seed) {}

void ParticleSimulation::Play() {
    _playing = true;
    _emitting = true;
    _cycleTime = 0.0f;
    _rateCarry = 0.0f;
    _nextBurst = 0;
}

void ParticleSimulation::Stop(const bool clear) {
    _playing = false;
    _emitting = false;
    if (clear) Clear();
}

void ParticleSimulation::Emit(const int count, const glm::vec3& origin) {
    for (int i = 0; i < count; ++i) Spawn(origin);
}

glm::vec3 ParticleSimulation::RandomDirection() {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const glm::vec3 axis = glm::length(_settings.direction) > 0.0f ? glm::normalize(_settings.direction)
                                                                   : glm::vec3{0.0f, 1.0f, 0.0f};
    // Uniform over the cone's cap: cos(theta) uniform between cos(angle) and 1.
    const float maxAngle = std::clamp(_settings.coneAngleDegrees, 0.0f, 180.0f) * std::numbers::pi_v<float> / 180.0f;
    // One minus the cosine keeps the spread even by area: at 90 degrees, a draw of 0.5 gives
    // cosTheta 0.5, which is 60 degrees off the axis.
    const float cosTheta = 1.0f - unit(_random) * (1.0f - std::cos(maxAngle));
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = unit(_random) * 2.0f * std::numbers::pi_v<float>;
    // The helper must not be parallel to the axis, or the cross product would be zero and could
    // not be normalized.
    const glm::vec3 helper = std::abs(axis.y) < 0.99f ? glm::vec3{0, 1, 0} : glm::vec3{1, 0, 0};
    const glm::vec3 u = glm::normalize(glm::cross(axis, helper));
    const glm::vec3 v = glm::cross(axis, u);
    return axis * cosTheta + (u * std::cos(phi) + v * std::sin(phi)) * sinTheta;
}

void ParticleSimulation::Spawn(const glm::vec3& origin) {
    // At the limit new particles are dropped, not queued, and no random numbers are drawn for
    // them.
    if (_particles.size() >= _settings.maxParticles) return;
    Particle p;
    p.position = origin;
    p.velocity = RandomDirection() * _settings.startSpeed;
    // The floor keeps Step from dividing age by a zero lifetime.
    p.lifetime = std::max(0.001f, _settings.startLifetime);
    p.size = _settings.startSize;
    p.color = _settings.startColor;
    _particles.push_back(p);
}

void ParticleSimulation::Step(const float dt, const glm::vec3& origin) {
    if (dt < 0.0f) return;
    for (auto& p : _particles) {
        p.age += dt;
        p.velocity += _settings.gravity * dt;
        p.position += p.velocity * dt;
        const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        p.size = _settings.startSize * (1.0f + (_settings.endSizeFactor - 1.0f) * life);
        p.color.a = _settings.startColor.a * (1.0f + (_settings.endAlpha - 1.0f) * life);
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    // Particles already alive have moved by now, so they finish their lives after a Stop without
    // clear.
    if (!IsEmitting()) return;
    float remaining = dt;
    // Walk the cycle in pieces so bursts and cycle ends inside one long step are all honoured.
    while (remaining > 0.0f && _emitting) {
        const float duration = std::max(0.001f, _settings.duration);
        const float slice = std::min(remaining, duration - _cycleTime);
        _rateCarry += _settings.rateOverTime * slice;
        // The fraction is carried over: at 10 per second and steps of 0.016 s, the carry reaches
        // 1.12 on the seventh step, emits one and keeps 0.12.
        const int dueByRate = static_cast<int>(std::floor(_rateCarry));
        _rateCarry -= static_cast<float>(dueByRate);
        Emit(dueByRate, origin);
        _cycleTime += slice;
        remaining -= slice;
        // Bursts must be listed in time order, since a later one at the front holds back those
        // behind it.
        while (_nextBurst < _settings.bursts.size() && _settings.bursts[_nextBurst].time <= _cycleTime) {
            Emit(_settings.bursts[_nextBurst].count, origin);
            ++_nextBurst;
        }
        if (_cycleTime >= duration) {
            if (_settings.looping) {
                _cycleTime = 0.0f;
                _nextBurst = 0;
            } else {
                _emitting = false;
                _playing = false;
            }
        }
    }
}

}  // namespace sa
