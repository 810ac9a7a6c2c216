#pragma once
// The running half of an animator: parameter values, the current state and its time, stepped once
// per frame. A trigger stays set until a transition that tests it fires (or it is reset).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/AnimatorController.h"

namespace sa {

class AnimatorMachine {
public:
    AnimatorMachine() = default;
    explicit AnimatorMachine(std::shared_ptr<const AnimatorController> controller);

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return _controller.get(); }

    // Unknown parameters, or one of the other type, are logged and ignored.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Back to the entry state and the parameters' defaults.
    void Rebind();
    // Advances the state's time and takes at most one transition.
    void Update(float dt);

    // Empty when the controller has no states.
    const std::string& CurrentState() const;
    float StateTime() const { return _stateTime; }
    // Time in the state over its length: grows past 1 on a looping state, stops at 1 otherwise.
    float NormalizedTime() const;
    // Counts state changes, so render can restart an effect even when a state is re-entered.
    std::size_t StateChanges() const { return _stateChanges; }

private:
    struct Value {
        const AnimatorParameter* parameter;
        bool value;
    };
    Value* Find(std::string_view name, AnimatorParameterType type, std::string_view op);
    const Value* FindQuiet(std::string_view name) const;
    bool Holds(const AnimatorTransition& transition) const;
    void Take(const AnimatorTransition& transition);

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<Value> _values;
    std::size_t _state = 0;
    float _stateTime = 0.0f;
    std::size_t _stateChanges = 0;
};

}  // namespace sa
