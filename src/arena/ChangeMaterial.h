#pragma once
// A snake part that owns a particle effect, hidden until an authored event shows it.
#include "platform/engine.h"

namespace sa {

class ChangeMaterial : public Component {
public:
    Ref<GameObject> particle;

    Task Start() override {
        DeactivateParticle();
        co_return;
    }
    void ActivateParticle() {
        if (particle) particle->SetActive(true);
    }
    void DeactivateParticle() {
        if (particle) particle->SetActive(false);
    }
};

}  // namespace sa
