#pragma once
// A roaming critter: walks straight along one of the four world directions; each touch flashes it
// red, speeds it up and turns it; touched more than seven times within three seconds of the first
// touch it dies with a sound and leaves a food piece.
#include <cstdint>
#include <string>

#include "platform/network.h"
#include "platform/visuals.h"

namespace sa {

class CharControl : public NetworkBehaviour {
public:
    Material chickMat;
    std::int32_t hitNum = 0;
    float timeFromLastHit = 0.0f;
    bool isHitted = false;
    float speed = 1.5f;
    std::int32_t direction = 0;  // 0: +z, 1: -z, 2: +x, 3: -x; other values stand still
    Quat forward, backward, right, left;
    Ref<GameObject> food;
    std::string killAudio = "critter_die";
    float audioLevel = 1.0f;

    static constexpr float kCalmSpeed = 1.5f;
    static constexpr float kRunSpeed = 3.5f;
    static constexpr float kSeriesSeconds = 3.0f;
    static constexpr float kCountDelay = 0.5f;

    Task Start() override;
    void OnTriggerEnter(Collider& other) override;
    void Update() override;
    const RpcTable& Rpcs() const override;
    void OnCharWasKilled(std::int32_t id);
    Task PlayAudio();

    // The facing of a direction, and the axis it walks along.
    Quat FacingOf(std::int32_t dir) const;
    static Vec3 AxisOf(std::int32_t dir);

private:
    Task CountTouch();
    void Flash(bool red);
};

}  // namespace sa
