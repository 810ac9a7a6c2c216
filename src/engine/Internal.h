#pragma once
// Entry points the engine's own files call into each other (frame loop, Engine::Reset, objects);
// not part of the platform.

namespace sa {
class GameObject;
}

namespace sa::detail {

void BeginInputFrame(float unscaledDeltaTime);  // applies fed events, updates axes
void ResetInput();
void ResetTemplates();
void ResetPhysics();
// A component with trigger hooks (`hooks`) was attached to `owner`, which may already hold volumes.
void AddTriggerReceiver(const GameObject& owner, unsigned hooks);
void ResetScenes();

}  // namespace sa::detail
