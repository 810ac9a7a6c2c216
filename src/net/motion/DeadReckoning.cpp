/*
 * Estimates where a moving head is now from states that arrive late. Add() keeps the last two
 * states and the recent transit times, Predict() carries the newest state forward by its estimated
 * age, and Display() adds an offset that fades, so a new state does not make the drawn pose jump.
 * Arrival and display times must come from the same clock.
 */
#include "DeadReckoning.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace sa::motion {

namespace {

constexpr double kTransitWindow = 4.0;  // seconds of transits kept to place the sender's clock

glm::vec2 Rotate(const glm::vec2 v, const double radians) {
    const float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Positive in the sense in which Rotate() turns: from (0, 1) to (-1, 0) it gives +pi/2.
double SignedAngle(const glm::vec2 a, const glm::vec2 b) {
    return std::atan2(static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x,
                      static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y);
}

glm::vec2 Unit(const glm::vec2 v) {
    const float len = glm::length(v);
    return len > 1e-6f ? v / len : glm::vec2(0.0f, 1.0f);
}

}  // namespace

DeadReckoning::DeadReckoning(const double correctionSeconds, const double maxCarrySeconds)
    : _correctionSeconds(correctionSeconds), _maxCarry(maxCarrySeconds) {}

// The base delay and clock offset survive a reset; _minTransit is worked out again by the next
// Add().
void DeadReckoning::Reset() {
    _samples.clear();
    _transits.clear();
    _error = glm::vec2(0.0f);
    _shown.reset();
}

void DeadReckoning::Add(MotionSample sample, const double receivedAt) {
    if (!_samples.empty() && sample.sentAt <= _samples.back().sentAt) return;
    sample.forward = Unit(sample.forward);
    // Keep what is drawn continuous: where the old states would draw the snake at this moment, less
    // where the new one puts it, is the error to blend out.
    std::optional<glm::vec2> drawnNow;
    if (_shown) {
        // This has to come before the transits and samples change below, because Predict() depends
        // on both.
        if (const auto old = Predict(receivedAt)) {
            const double dt = std::max(0.0, receivedAt - _lastDisplay);
            drawnNow = old->position + _error * static_cast<float>(std::exp(-dt / _correctionSeconds));
        }
    }

    _transits.emplace_back(receivedAt, receivedAt - sample.sentAt);
    while (!_transits.empty() && _transits.front().first < receivedAt - kTransitWindow) _transits.pop_front();
    // The entry just added is inside the window, so the deque cannot be empty here.
    _minTransit = _transits.front().second;
    for (const auto& t : _transits) _minTransit = std::min(_minTransit, t.second);

    _samples.push_back(sample);
    while (_samples.size() > 2) _samples.pop_front();
    if (drawnNow) {
        const auto now = Predict(receivedAt);
        // If the old states drew x = 10.3 and the new one predicts 10.0, the error starts at 0.3
        // and is about 0.11 one _correctionSeconds later.
        _error = *drawnNow - now->position;
        // The decay up to this moment is already in drawnNow, so the next Display() must count
        // only from here.
        _lastDisplay = receivedAt;
    }
}

double DeadReckoning::SenderNow(const double now) const {
    // A transit is the delay less the clock difference. With the sender 100 s ahead and a delay of
    // 0.05 s it is -99.95, and a base delay of 0.05 then gives now + 100.
    return _clockOffset ? now + *_clockOffset : now - _minTransit + _baseDelay;
}

double DeadReckoning::Age(const double now) const {
    return _samples.empty() ? 0.0 : std::max(0.0, SenderNow(now) - _samples.back().sentAt);
}

double DeadReckoning::TurnRate() const {
    if (_samples.size() < 2) return 0.0;
    const auto& a = _samples[0];
    const auto& b = _samples[1];
    const double dt = b.sentAt - a.sentAt;
    if (dt <= 1e-4) return 0.0;
    return SignedAngle(a.forward, b.forward) / dt;
}

std::optional<MotionPose> DeadReckoning::Predict(const double now) const {
    if (_samples.empty()) return std::nullopt;
    const auto& last = _samples.back();
    const double age = std::min(Age(now), _maxCarry);
    const double w = TurnRate();
    MotionPose pose;
    // Nearly straight motion is handled apart because the arc below divides by w.
    if (std::abs(w) < 1e-3) {
        pose.position = last.position + last.forward * static_cast<float>(last.speed * age);
        pose.forward = last.forward;
        return pose;
    }
    // Along the arc of constant turn: the chord is the integral of the turning forward vector.
    const double turned = w * age;
    const glm::vec2 side = Rotate(last.forward, M_PI / 2);
    // The signed radius: speed 10 at 2 rad/s gives 5. A negative w makes it negative, which bends
    // the path to the other side while forward travel stays positive.
    const double r = last.speed / w;
    pose.position = last.position + last.forward * static_cast<float>(r * std::sin(turned)) +
                    side * static_cast<float>(r * (1.0 - std::cos(turned)));
    pose.forward = Rotate(last.forward, turned);
    return pose;
}

std::optional<MotionPose> DeadReckoning::Display(const double now) {
    auto pose = Predict(now);
    if (!pose) return std::nullopt;
    if (_shown) {
        const double dt = std::max(0.0, now - _lastDisplay);
        // Decaying by elapsed time makes the fade independent of how often frames are drawn.
        _error *= static_cast<float>(std::exp(-dt / _correctionSeconds));
    }
    pose->position += _error;
    _lastDisplay = now;
    _shown = pose;
    return pose;
}

}  // namespace sa::motion
