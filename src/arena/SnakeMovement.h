#pragma once
// Turns a human player's head motion into a snake: drives the owned head forward, pulls every part
// after the one in front, hangs the boost trail on the tail, spends and refills the local boost
// energy, grows one part per piece eaten, thickens as it grows and plays the bulge wave of eating.
#include "platform/visuals.h"
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace sa {

class Animator;
struct GrowingBody;
class PlayerControl;

class SnakeMovement : public Component {
public:
    std::vector<Ref<Transform>> BodyParts;  // entry 0 is the head
    float mindistance = 0.25f;
    std::int32_t beginsize = 15;
    Ref<GameObject> bodyprefab, bodyprefab2;
    std::int32_t bodypartIndex = 1;
    Ref<GameObject> foodprefab;
    float dis = 0.0f;
    Ref<Transform> curBodyPart, PrevBodypart;
    Vec3 scaleChange{1.0f};
    Ref<GameObject> particle;
    std::string tag = "Enemy";
    std::int32_t orderInLayerIndex = 9999;
    float scaleChangeAmount = 0.01f;
    float timeTillCanPlayEatAnimation = 0.5f;
    Ref<Animator> animator;
    Ref<PlayerControl> Controller;

    static constexpr float kMaxGap = 0.5f;

    bool IsReady() const { return _isReady; }
    void SetIsReady(bool ready) { _isReady = ready; }

    void Update() override;

    void SetupBody(std::int32_t length);
    void AddBodyPartPho();
    void ChangeScale();
    void Boost();
    void UnBoost();
    void RegenerateEnergy();
    bool ConsumeEnergy();
    void eatAnimation();
    void ActivateParticle();
    void DeactivateParticle();
    void RespawnSnake();
    void AddBodyPart();
    void KillSnake();
    void AddKill();
    // The snake's controller is set and its replicated object is owned by this client.
    bool IsOwnedHere() const;

    // The follow fraction for entry k of n entries at gap d (the rule the per-frame step uses).
    static float FollowFraction(float speed, float smoothDt, float d, float mindistance, int entries, int k);

private:
    void Move();
    void Follow(float speed);
    void PlaceTrail(Transform& tail);
    Task EatWave();
    GrowingBody Growing();

    bool _isReady = false;
};

}  // namespace sa
