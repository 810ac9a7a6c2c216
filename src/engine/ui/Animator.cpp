/*
 * Steps the state machine by frame time times `speed`; at speed 0 state time stands still, yet
 * transitions are still tested.
 */
#include "engine/ui/Animator.h"

#include "platform/engine_time.h"

namespace sa {

void Animator::Update() { _machine.Update(Time::deltaTime() * speed); }

}  // namespace sa
