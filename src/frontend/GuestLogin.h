#pragma once
// A bare scene switch bound to a control: loads the scene at build index 1.
#include "platform/engine.h"

namespace sa {

class GuestLogin : public Component {
public:
    void LoadScene();
};

}  // namespace sa
