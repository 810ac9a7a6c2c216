/*
 * Moves a human snake's body and runs its boost energy, growth and death. Update pushes the head
 * forward on the owner's client only, then draws the parts along from front to back, each toward
 * the pose just given to the one ahead. Copies run the same following behind a head placed by
 * PlayerControl. Energy lives in GameManager and changes only for the owner's living snake. Speed,
 * IsDead and IsBoosting are shared through Controller, without which Update does nothing.
 */
#include "arena/SnakeMovement.h"

#include <algorithm>
#include <cmath>

#include "arena/BodyGrowth.h"
#include "arena/GameManager.h"
#include "platform/network.h"
#include "arena/PlayerControl.h"
#include "core/Log.h"
#include "platform/visuals.h"

namespace sa {

float SnakeMovement::FollowFraction(const float speed, const float smoothDt, const float d, const float mindistance,
                                    const int entries, const int k) {
    // entries / k is an integer division, so in a long body the parts near the head follow a
    // little more slowly. With speed 3, smoothDt 0.02, d 0.5, mindistance 0.25 and 40 entries, k =
    // 1 gives 0.03 / 0.29 = 0.103 and k = 30 gives 0.03 / 0.251 = 0.120. Results above 0.25 become
    // 0.26, so a long frame cannot throw a part onto its target.
    float t = speed * ((smoothDt * d) / (mindistance + static_cast<float>(entries / k) * 0.001f));
    if (t > 0.25f) t = 0.26f;
    return t;
}

bool SnakeMovement::IsOwnedHere() const { return Controller && Controller->IsOwnedHere(); }

void SnakeMovement::Update() {
    if (!Controller) return;
    if (!Controller->IsDead) {
        Move();
        if (IsOwnedHere()) {
            if (!Controller->IsBoosting) {
                RegenerateEnergy();
            } else if (!ConsumeEnergy()) {
                Controller->IsBoosting = false;
            }
        }
    }
    timeTillCanPlayEatAnimation -= Time::deltaTime();
}

void SnakeMovement::Move() {
    if (BodyParts.empty() || !BodyParts[0]) return;
    const float speed = Controller->Speed;
    if (IsOwnedHere()) {
        Transform& head = *BodyParts[0];
        head.Translate(head.forward() * (speed * Time::smoothDeltaTime()), true);
    }
    Follow(speed);
}

void SnakeMovement::Follow(const float speed) {
    const int entries = static_cast<int>(BodyParts.size());
    const float headY = BodyParts[0]->position().y;
    // A part's new pose is the next part's target: carried over instead of read back through the
    // hierarchy (world poses are the costly part of a long body's frame).
    Vec3 pp{0.0f};
    Quat pr = math::Identity();
    bool carried = false;
    for (int k = 1; k < entries; ++k) {
        Transform* p = BodyParts[static_cast<std::size_t>(k - 1)].get();
        Transform* c = BodyParts[static_cast<std::size_t>(k)].get();
        // A missing entry j skips both k = j and k = j + 1. The carried pose then no longer
        // belongs to the part ahead, so the next pair reads it afresh.
        if (!p || !c) {
            carried = false;
            continue;
        }
        if (!carried) {
            pp = p->position();
            pr = p->rotation();
        }
        Vec3 cp = c->position();
        float d = glm::distance(pp, cp);
        dis = d;
        // The part is first brought to kMaxGap along the line to the one ahead, so a jump of the
        // head does not leave the body stretched.
        if (d > kMaxGap) {
            d = kMaxGap;
            cp = pp + glm::normalize(cp - pp) * kMaxGap;
        }
        const float t = FollowFraction(speed, Time::smoothDeltaTime(), d, mindistance, entries, k);
        // Must be computed before pp is overwritten below. Each part aims 0.0001 lower than the
        // one ahead, 0.003 under the head for k = 30, so overlapping parts do not share one
        // height.
        const Vec3 target{pp.x, headY - 0.0001f * static_cast<float>(k), pp.z};
        pp = math::Slerp(cp, target, t);
        pr = math::Slerp(c->rotation(), pr, t);
        c->SetPosition(pp);
        c->SetRotation(pr);
        carried = true;
        if (k == entries - 1) PlaceTrail(*c);
    }
    if (entries >= 2) {
        PrevBodypart = BodyParts[static_cast<std::size_t>(entries - 2)];
        curBodyPart = BodyParts[static_cast<std::size_t>(entries - 1)];
    }
}

void SnakeMovement::PlaceTrail(Transform& tail) {
    if (!Controller->Trail) return;
    GameObject& trail = *Controller->Trail;
    if (Controller->IsBoosting) {
        // Growth makes a new tail, so the trail moves to whichever part is last now.
        if (trail.transform().parent() != &tail) trail.transform().SetParent(&tail, false);
        trail.transform().SetLocalPosition(Vec3{0.0f});
        trail.transform().SetLocalScale(Vec3{1.0f});
        trail.transform().SetLocalRotation(math::AngleAxis(180.0f, math::Up()));
        trail.SetActive(true);
    } else {
        trail.SetActive(false);
    }
}

void SnakeMovement::RegenerateEnergy() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    // Refills 2.5 a second: 40 s from empty to the cap of 100.
    if (gm->energy < 100.0f) gm->energy += Time::deltaTime() * 2.5f;
    gm->energy = std::min(100.0f, gm->energy);
    gm->UpdateEnergyUI();
}

bool SnakeMovement::ConsumeEnergy() {
    GameManager* gm = GameManager::instance.get();
    // Without a GameManager there is no energy to spend, and false ends the boost. At 6 a second,
    // a full 100 lasts about 16.7 s.
    if (!gm) return false;
    if (gm->energy > 0.0f) gm->energy -= Time::deltaTime() * 6.0f;
    const bool left = gm->energy > 0.0f;
    if (!left) gm->energy = 0.0f;
    gm->UpdateEnergyUI();
    return left;
}

// Does not look at the energy: with none left, the owner's next Update switches the boost off
// again.
void SnakeMovement::Boost() {
    if (Controller) Controller->IsBoosting = true;
}

void SnakeMovement::UnBoost() {
    if (Controller) Controller->IsBoosting = false;
}

// The length counts the head, so 15 adds 14 parts.
void SnakeMovement::SetupBody(const std::int32_t length) {
    for (std::int32_t i = 1; i < length; ++i) AddBodyPartPho();
}

GrowingBody SnakeMovement::Growing() {
    return {BodyParts, transform(), bodyprefab, bodyprefab2, bodypartIndex, orderInLayerIndex, scaleChange};
}

void SnakeMovement::AddBodyPartPho() {
    // A local part just under the tail, with the root's own tag ("Player" or "Enemy").
    const GrowthRule rule{.pick = GrowthRule::Pick::SecondOnTwo, .below = 0.001f, .replicateInRoom = false,
                          .hideEffects = true, .lowerOrderAlways = false, .thickening = scaleChangeAmount};
    BodyGrowth::AddPart(Growing(), rule, gameObject().tag());
}

void SnakeMovement::AddBodyPart() {
    // The older step: a replicated part while in a room, effects left as they are, and the drawing
    // order moves on even when no part was made.
    const GrowthRule rule{.pick = GrowthRule::Pick::OneOrTwo, .below = 0.0f, .replicateInRoom = true,
                          .hideEffects = false, .lowerOrderAlways = true, .thickening = scaleChangeAmount};
    BodyGrowth::AddPart(Growing(), rule, tag);
}

void SnakeMovement::ChangeScale() { BodyGrowth::Thicken(BodyParts, scaleChangeAmount, scaleChange); }

void SnakeMovement::eatAnimation() {
    if (animator) animator->SetBool("morti", true);
    StartTask(EatWave());
}

// Swells the first ten entries, head included, one after another for 0.09 s each, about 0.9 s in
// all. The same bulge is added and later subtracted, instead of a saved scale being restored, so
// overlapping waves do not undo each other.
Task SnakeMovement::EatWave() {
    for (std::size_t i = 0; i < 10; ++i) {
        const Vec3 bulge = Vec3{1.0f} * (scaleChangeAmount * 30.0f);
        if (i < BodyParts.size() && BodyParts[i]) BodyParts[i]->SetLocalScale(BodyParts[i]->localScale() + bulge);
        co_await Seconds{0.09f};
        // Checked again because the body may have changed during the wait.
        if (i < BodyParts.size() && BodyParts[i]) BodyParts[i]->SetLocalScale(BodyParts[i]->localScale() - bulge);
    }
    co_await Seconds{0.5f};
    if (animator) animator->SetBool("morti", false);
}

void SnakeMovement::ActivateParticle() {
    if (particle) particle->SetActive(true);
}

void SnakeMovement::DeactivateParticle() {
    if (particle) particle->SetActive(false);
}

void SnakeMovement::RespawnSnake() {
    for (std::int32_t i = 1; i < beginsize; ++i) AddBodyPart();
    if (GameManager::instance) GameManager::instance->StartGame();
}

void SnakeMovement::KillSnake() {
    if (!IsOwnedHere()) return;
    // Set before the message goes out, so Update stops the snake here at once instead of waiting
    // for the master.
    Controller->IsDead = true;
    if (const NetworkView* view = Controller->networkView()) view->RPC("Die", RpcTarget::MasterClient);
}

void SnakeMovement::AddKill() {
    if (GameManager::instance) GameManager::instance->AddKill(1);
}

}  // namespace sa
