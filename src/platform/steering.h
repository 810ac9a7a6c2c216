#pragma once
// The steering package: a component on a unit's head that moves and turns it over the arena floor.
// It wanders, turns away from the floor's edge and from scenery tagged "Obstacle", now and then
// heads for food nearby, and reports that it has stopped once it stays stuck. Its own generator is
// seeded, so a run repeats exactly.
#include <cstdint>
#include <random>
#include <vector>

#include "platform/engine.h"

namespace sa {

class Steering : public Component {
public:
    float speed = 3.0f;            // units per second
    float turnRate = 150.0f;       // degrees per second
    Vec2 floorMin{-50.0f, -50.0f};  // x, z of the walkable floor
    Vec2 floorMax{50.0f, 50.0f};
    float edgeMargin = 3.0f;       // turns back this close to the floor's edge
    float avoidRadius = 2.5f;      // turns away from obstacles this close
    float foodRadius = 6.0f;       // looks for food this far
    float foodChance = 0.35f;      // chance per look of heading for food
    float lookInterval = 1.0f;     // seconds between looks
    float stuckSeconds = 3.0f;     // pinned against the edge this long: stopped for good
    std::uint32_t seed = 1;

    bool IsStopped() const { return _stopped; }
    void Stop() { _stopped = true; }

    Task Start() override;
    void Update() override;

    // The heading (degrees about +y, 0 faces +z) the unit wants at `position` facing `heading`.
    float DesiredHeading(const Vec3& position, float heading);

private:
    struct Obstacle {
        Vec2 centre;
        float radius;
    };
    void Look(const Vec3& position);
    void CollectObstacles();

    std::mt19937 _rng;
    std::vector<Obstacle> _obstacles;
    float _wanderHeading = 0.0f;
    float _lookTimer = 0.0f;
    float _pinnedFor = 0.0f;
    bool _seekingFood = false;
    Vec2 _foodTarget{0.0f};
    bool _stopped = false;
};

}  // namespace sa
