#pragma once
// The authored graph an animator runs: its parameters (booleans and triggers), its states and the
// transitions between them. Content builds one per animated object; render shows the current state.
#include <string>
#include <vector>

namespace sa {

enum class AnimatorParameterType { Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    bool defaultValue = false;
};

struct AnimatorCondition {
    std::string parameter;
    bool value = true;  // for a bool: the value it must have; a trigger must simply be set
};

struct AnimatorTransition {
    std::string from;  // empty: from any state (checked before the current state's own transitions)
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold; triggers among them are consumed
    float exitTime = -1.0f;                     // >= 0: only after this many seconds in the state
};

struct AnimatorStateInfo {
    std::string name;
    float length = 1.0f;  // seconds of one cycle, for the normalized time render reads
    bool loop = true;
};

struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorStateInfo> states;  // the first is the entry state
    std::vector<AnimatorTransition> transitions;

    // A controller with bool/trigger parameters and no states: parameters alone, as many effects need.
    static AnimatorController WithParameters(std::vector<AnimatorParameter> parameters);
};

}  // namespace sa
