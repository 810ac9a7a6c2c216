#pragma once
// The one process-wide random generator. InitState(seed) makes every later draw repeat exactly.
#include <cstdint>

#include "platform/engine_math.h"

namespace sa {

class Random {
public:
    static void InitState(std::int32_t seed);
    // min..max-1; min when max <= min.
    static int Range(int min, int max);
    // min..max, both included.
    static float Range(float min, float max);
    static float value();  // 0..1, both included
    static Vec2 insideUnitCircle();
    static Vec3 insideUnitSphere();
    static Vec3 onUnitSphere();
    static Quat rotation();
};

}  // namespace sa
