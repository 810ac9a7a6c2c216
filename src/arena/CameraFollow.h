#pragma once
// Keeps the arena camera above the local snake's head.
#include "platform/visuals.h"
#include "platform/engine.h"

namespace sa {

class Camera;

class CameraFollow : public Component {
public:
    static constexpr float kHeight = 6.5f;
    static constexpr float kRate = 300.0f;

    Ref<Transform> target;
    Ref<Camera> myCamera;

    void Update() override;
    void FindTarget();
    void changeCameraScale(float scale);
};

}  // namespace sa
