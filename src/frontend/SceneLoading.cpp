/*
 * Loads a scene in the background with activation held back, then releases it after a short pause
 * once enough progress is reported.
 */
#include "frontend/SceneLoading.h"

#include <fmt/format.h>

#include "core/Log.h"
#include "platform/engine_scene.h"

namespace sa {

std::string FormatLoadProgress(const float progress) { return fmt::format("{}", progress * 100.0f); }

Task LoadSceneHeldBack(std::string sceneName, std::string logPrefix) {
    // This frame gives an overlay raised by the caller a chance to appear before loading begins.
    co_await NextFrame{};
    const auto operation = SceneManager::LoadSceneAsync(sceneName);
    if (!operation) co_return;  // unknown scene: the scene manager has logged it
    operation->allowSceneActivation = false;
    while (!operation->isDone()) {
        log::Warning("{}{}%", logPrefix, FormatLoadProgress(operation->progress()));
        // Progress of 0.9 counts as loaded here, since activation is still blocked at that point.
        if (operation->progress() >= 0.9f) {
            co_await Seconds{0.5f};
            operation->allowSceneActivation = true;
        }
        co_await NextFrame{};
    }
}

}  // namespace sa
