#pragma once
// The held-back asynchronous scene switch shared by the menu-to-match and match-to-menu loads:
// logs the progress once per polled frame, and lets the new scene activate half a second after the
// load has finished loading.
#include <string>

#include "platform/engine_task.h"

namespace sa {

// Progress as the log line shows it: progress × 100 in general format ("0", "90", "42.5").
std::string FormatLoadProgress(float progress);

// The frame task; run it on a component of the scene being left (it ends with that scene).
Task LoadSceneHeldBack(std::string sceneName, std::string logPrefix);

}  // namespace sa
