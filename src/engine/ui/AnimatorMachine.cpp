/*
 * Runs an authored state graph: parameter values are set from outside, and each update adds time,
 * looks for the first transition that holds and takes it. Taking one consumes its triggers, moves
 * to the target state and restarts the state time. The values point into the controller's
 * parameter list, so they are rebuilt whenever the controller changes and rely on the shared
 * controller staying alive. Setters log a wrong name or type, while reads and condition tests stay
 * quiet.
 */
#include "engine/ui/AnimatorMachine.h"

#include <algorithm>

#include "core/Log.h"

namespace sa {
namespace {

// CurrentState returns a reference, so the empty answer needs a string that outlives the call.
const std::string kNoState;

}  // namespace

AnimatorController AnimatorController::WithParameters(std::vector<AnimatorParameter> parameters) {
    AnimatorController controller;
    controller.parameters = std::move(parameters);
    return controller;
}

AnimatorMachine::AnimatorMachine(std::shared_ptr<const AnimatorController> controller) {
    SetController(std::move(controller));
}

// The rebind must follow at once: until then the values still point into the previous controller's
// parameters.
void AnimatorMachine::SetController(std::shared_ptr<const AnimatorController> controller) {
    _controller = std::move(controller);
    Rebind();
}

// The count of state changes is kept, so a reader comparing counts never sees it run backwards on
// a rebind.
void AnimatorMachine::Rebind() {
    _values.clear();
    _state = 0;
    _stateTime = 0.0f;
    if (!_controller) return;
    for (const auto& parameter : _controller->parameters) {
        // A trigger starts unset even if its authored default is true; the default counts for
        // bools alone.
        _values.push_back({&parameter, parameter.type == AnimatorParameterType::Bool && parameter.defaultValue});
    }
}

// The first parameter with this name decides: if its type differs, the search ends with a warning,
// without looking for a later one of the same name. `op` is used just for the log text.
AnimatorMachine::Value* AnimatorMachine::Find(const std::string_view name, const AnimatorParameterType type,
                                              const std::string_view op) {
    for (auto& value : _values) {
        if (value.parameter->name != name) continue;
        if (value.parameter->type == type) return &value;
        log::Warning("!!! Animator.{} ERROR !!! Parameter '{}' is not a {}", op, name,
                     type == AnimatorParameterType::Bool ? "bool" : "trigger");
        return nullptr;
    }
    log::Warning("!!! Animator.{} ERROR !!! Parameter '{}' does not exist", op, name);
    return nullptr;
}

// Finds by name alone, so callers that care about the type check it themselves. It doesn't log, as
// Holds calls it for conditions on every update.
const AnimatorMachine::Value* AnimatorMachine::FindQuiet(const std::string_view name) const {
    const auto it = std::find_if(_values.begin(), _values.end(),
                                 [&](const Value& v) { return v.parameter->name == name; });
    return it == _values.end() ? nullptr : &*it;
}

void AnimatorMachine::SetBool(const std::string_view name, const bool value) {
    if (auto* v = Find(name, AnimatorParameterType::Bool, "SetBool")) v->value = value;
}

bool AnimatorMachine::GetBool(const std::string_view name) const {
    const auto* v = FindQuiet(name);
    return v && v->parameter->type == AnimatorParameterType::Bool && v->value;
}

void AnimatorMachine::SetTrigger(const std::string_view name) {
    if (auto* v = Find(name, AnimatorParameterType::Trigger, "SetTrigger")) v->value = true;
}

void AnimatorMachine::ResetTrigger(const std::string_view name) {
    if (auto* v = Find(name, AnimatorParameterType::Trigger, "ResetTrigger")) v->value = false;
}

bool AnimatorMachine::IsTriggerSet(const std::string_view name) const {
    const auto* v = FindQuiet(name);
    return v && v->parameter->type == AnimatorParameterType::Trigger && v->value;
}

bool AnimatorMachine::HasParameter(const std::string_view name) const { return FindQuiet(name) != nullptr; }

bool AnimatorMachine::Holds(const AnimatorTransition& transition) const {
    // Exit time is in seconds, not cycles: with 0.5, a state at 0.49 s still waits. A negative
    // value skips the test.
    if (transition.exitTime >= 0.0f && _stateTime < transition.exitTime) return false;
    for (const auto& condition : transition.conditions) {
        const auto* v = FindQuiet(condition.parameter);
        // A condition on an unknown parameter blocks its transition for good, rather than counting
        // as met.
        if (!v) return false;
        // The authored value is ignored for a trigger, so a condition with `value` false still
        // needs it set.
        const bool wanted = v->parameter->type == AnimatorParameterType::Trigger ? true : condition.value;
        if (v->value != wanted) return false;
    }
    return true;
}

// Triggers are cleared before the target is looked up, so a transition to an unknown state still
// uses them up. That leaves state, time and count as they were.
void AnimatorMachine::Take(const AnimatorTransition& transition) {
    for (const auto& condition : transition.conditions) {
        for (auto& v : _values) {
            if (v.parameter->name == condition.parameter && v.parameter->type == AnimatorParameterType::Trigger) {
                v.value = false;
            }
        }
    }
    const auto& states = _controller->states;
    const auto it = std::find_if(states.begin(), states.end(), [&](const auto& s) { return s.name == transition.to; });
    if (it == states.end()) {
        log::Warning("!!! Animator ERROR !!! Transition to unknown state '{}'", transition.to);
        return;
    }
    _state = static_cast<std::size_t>(it - states.begin());
    _stateTime = 0.0f;
    // Counts re-entry too, which the state's name alone would not show.
    ++_stateChanges;
}

// Time is added before the tests, so an exit time can be met in the same frame that reaches it.
void AnimatorMachine::Update(const float dt) {
    if (!_controller || _controller->states.empty()) return;
    _stateTime += dt;
    const std::string& current = CurrentState();
    // Any-state transitions first, then the current state's own, each in authored order.
    for (const bool anyState : {true, false}) {
        for (const auto& transition : _controller->transitions) {
            const bool matches = anyState ? transition.from.empty() : transition.from == current;
            // An any-state transition into the current state would restart it every frame.
            if (!matches || (anyState && transition.to == current && transition.conditions.empty())) continue;
            if (Holds(transition)) {
                Take(transition);
                // Stopping here keeps it to one transition per update; the new state's own
                // transitions wait for the next.
                return;
            }
        }
    }
}

const std::string& AnimatorMachine::CurrentState() const {
    // Also covers a controller without states, where index 0 is already out of range.
    if (!_controller || _state >= _controller->states.size()) return kNoState;
    return _controller->states[_state].name;
}

float AnimatorMachine::NormalizedTime() const {
    if (!_controller || _state >= _controller->states.size()) return 0.0f;
    const auto& state = _controller->states[_state];
    // A state without length reads as finished, which also avoids dividing by zero.
    if (state.length <= 0.0f) return 1.0f;
    const float t = _stateTime / state.length;
    // With length 2 and 5 s elapsed, a looping state gives 2.5 and a non-looping one 1.
    return state.loop ? t : std::min(t, 1.0f);
}

}  // namespace sa
