#pragma once
// The on-screen boost button: pressing boosts the local snake, releasing stops.
#include "platform/engine.h"

namespace sa {

class BoostButton : public Component {
public:
    void Boost();
    void UnBoost();
};

}  // namespace sa
