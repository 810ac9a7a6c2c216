#pragma once
// Drives an object's authored animation graph from the game's bool and trigger parameters; render
// reads the current state to show the matching effect.
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/AnimatorMachine.h"
#include "platform/engine_component.h"

namespace sa {

class Animator : public Component {
public:
    float speed = 1.0f;

    void SetController(std::shared_ptr<const AnimatorController> controller) { _machine.SetController(std::move(controller)); }
    const AnimatorController* runtimeAnimatorController() const { return _machine.Controller(); }

    void SetBool(std::string_view name, bool value) { _machine.SetBool(name, value); }
    bool GetBool(std::string_view name) const { return _machine.GetBool(name); }
    void SetTrigger(std::string_view name) { _machine.SetTrigger(name); }
    void ResetTrigger(std::string_view name) { _machine.ResetTrigger(name); }
    bool IsTriggerSet(std::string_view name) const { return _machine.IsTriggerSet(name); }

    const std::string& CurrentState() const { return _machine.CurrentState(); }
    float NormalizedTime() const { return _machine.NormalizedTime(); }
    std::size_t StateChanges() const { return _machine.StateChanges(); }

    // A re-enabled animator starts again from its entry state, as authored graphs expect.
    void OnEnable() override { _machine.Rebind(); }
    void Update() override;

private:
    AnimatorMachine _machine;
};

}  // namespace sa
