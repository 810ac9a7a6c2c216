/*
 * Moves a unit over a rectangular floor, one step per frame. Update counts down to the next Look,
 * asks DesiredHeading where to go, turns towards it by a limited step, moves forward and clamps
 * the position to the floor. The wander heading and food target are shared state: Look renews them
 * at intervals, and DesiredHeading overrides them near the edge and near obstacles. Start seeds
 * the generator and gathers the obstacles once, so scenery that appears or moves later is not
 * noticed.
 */
#include "platform/steering.h"

#include <algorithm>
#include <cmath>

namespace sa {

namespace {

// x goes in first and y, which holds world z, second, so {0, 1} gives 0 degrees and {1, 0} gives
// 90.
float HeadingOf(const Vec2& dir) { return std::atan2(dir.x, dir.y) * math::kRad2Deg; }

// Brings an angle into -180..180 so that a turn takes the short way round: facing 170 and wanting
// -170 differ by -340, which becomes 20.
float WrapDegrees(float deg) {
    while (deg > 180.0f) deg -= 360.0f;
    while (deg < -180.0f) deg += 360.0f;
    return deg;
}

float Uniform(std::mt19937& rng, const float lo, const float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

}  // namespace

Task Steering::Start() {
    _rng.seed(seed);
    _wanderHeading = Uniform(_rng, -180.0f, 180.0f);
    // The random first delay spreads out the looks of units with different seeds.
    _lookTimer = Uniform(_rng, 0.0f, lookInterval);
    CollectObstacles();
    co_return;
}

void Steering::CollectObstacles() {
    _obstacles.clear();
    for (const Ref<GameObject>& go : GameObject::FindGameObjectsWithTag("Obstacle")) {
        if (!go) continue;
        for (const Collider* c : go->GetComponents<Collider>()) {
            const Bounds b = c->bounds();
            const Vec2 centre{(b.min.x + b.max.x) * 0.5f, (b.min.z + b.max.z) * 0.5f};
            // A box of 4 by 2 on the floor becomes a circle of radius 2; its height is ignored.
            const float r = 0.5f * std::max(b.max.x - b.min.x, b.max.z - b.min.z);
            _obstacles.push_back({centre, r});
        }
    }
}

void Steering::Look(const Vec3& position) {
    _wanderHeading = WrapDegrees(_wanderHeading + Uniform(_rng, -70.0f, 70.0f));
    _seekingFood = false;
    if (Uniform(_rng, 0.0f, 1.0f) >= foodChance) return;
    const Vec2 here{position.x, position.z};
    // Distances stay squared throughout, and best shrinks with each nearer find, so the nearest
    // food within foodRadius wins.
    float best = foodRadius * foodRadius;
    for (const Ref<GameObject>& food : GameObject::FindGameObjectsWithTag("Food")) {
        if (!food) continue;
        const Vec3 p = food->transform().position();
        const Vec2 d = Vec2{p.x, p.z} - here;
        const float d2 = glm::dot(d, d);
        if (d2 < best) {
            best = d2;
            _foodTarget = Vec2{p.x, p.z};
            _seekingFood = true;
        }
    }
}

float Steering::DesiredHeading(const Vec3& position, const float heading) {
    const Vec2 here{position.x, position.z};
    // The floor's edge first: head back towards the middle.
    if (here.x < floorMin.x + edgeMargin || here.x > floorMax.x - edgeMargin || here.y < floorMin.y + edgeMargin ||
        here.y > floorMax.y - edgeMargin) {
        _seekingFood = false;
        // Kept as the wander heading, so the unit goes on inwards after leaving the margin, until
        // a later look shifts it.
        _wanderHeading = HeadingOf((floorMin + floorMax) * 0.5f - here);
        return _wanderHeading;
    }
    // Then scenery: turn away from the nearest obstacle in reach.
    for (const Obstacle& o : _obstacles) {
        const Vec2 away = here - o.centre;
        const float reach = o.radius + avoidRadius;
        // The lower bound leaves out a unit right on the centre, where there is no direction to
        // turn to.
        if (glm::dot(away, away) < reach * reach && glm::dot(away, away) > 1e-6f) {
            _seekingFood = false;
            _wanderHeading = HeadingOf(away);
            return _wanderHeading;
        }
    }
    if (_seekingFood) {
        const Vec2 to = _foodTarget - here;
        // Within 0.2 units (0.04 squared) the food counts as reached, and the unit returns to its
        // wander heading.
        if (glm::dot(to, to) > 0.04f) return HeadingOf(to);
        _seekingFood = false;
    }
    (void)heading;
    return _wanderHeading;
}

void Steering::Update() {
    if (_stopped) return;
    const float dt = Time::deltaTime();
    Transform& t = transform();
    Vec3 position = t.position();
    _lookTimer -= dt;
    if (_lookTimer <= 0.0f) {
        _lookTimer = lookInterval;
        Look(position);
    }
    const float heading = math::EulerAngles(t.rotation()).y;
    const float want = DesiredHeading(position, heading);
    // At 150 degrees per second and a frame of 0.02 s, the turn is at most 3 degrees either way.
    const float step = std::clamp(WrapDegrees(want - heading), -turnRate * dt, turnRate * dt);
    const Quat rotation = math::AngleAxis(heading + step, math::Up());
    t.SetRotation(rotation);
    position += rotation * Vec3{0.0f, 0.0f, speed * dt};
    // The floor holds the unit: pressed against its edge it stands still, and stays stuck.
    const Vec3 held{std::clamp(position.x, floorMin.x, floorMax.x), position.y, std::clamp(position.z, floorMin.y, floorMax.y)};
    // Clamping changes a coordinate only if the step left the floor. A single frame without that
    // sets the pinned time back to 0.
    const bool pinned = held.x != position.x || held.z != position.z;
    _pinnedFor = pinned ? _pinnedFor + dt : 0.0f;
    if (_pinnedFor >= stuckSeconds) _stopped = true;
    t.SetPosition(held);
}

}  // namespace sa
