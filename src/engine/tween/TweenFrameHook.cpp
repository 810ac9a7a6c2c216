/*
 * Connects the main tween manager to the frame loop, passing it both scaled and unscaled frame
 * time.
 */
#include "engine/tween/TweenFrameHook.h"

#include "engine/tween/TweenManager.h"
#include "platform/engine_application.h"
#include "platform/engine_time.h"

namespace sa {
namespace {

HookId& Installed() {
    static HookId id = 0;
    return id;
}

}  // namespace

void TweenFrameHook::Install() {
    TweenManager::Main().KillAll();
    TweenManager::Main().SetFrameProbe([] { return FrameLoop::insideFrame(); });
    // Without removing the earlier hook, a repeated install could step the tweens twice per frame;
    // id 0 means none is installed.
    if (Installed() != 0) FrameLoop::RemoveHook(Installed());
    Installed() = FrameLoop::AddHook(FrameHook::Tweens, [] {
        TweenManager::Main().Update(Time::deltaTime(), Time::unscaledDeltaTime());
    });
}

}  // namespace sa
