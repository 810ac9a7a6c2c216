// Menu frames on the CPU renderer with the baked art: the daily wheel turned part-way (the turned
// picture is the dearest thing on it) and the unlock panel's strip, at a landscape and a phone size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "content/FrontendScenes.h"
#include "core/DataPaths.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "platform/ui.h"
#include "profile/DataManager.h"
#include "render/AssetLibrary.h"
#include "render/GameRenderer.h"
#include "render/OffscreenSurface.h"
#include "render/Painter.h"

namespace {

using namespace sa;

std::filesystem::path AssetsFolder() {
    if (const char* env = std::getenv("SNAKE_ARENA_ASSETS"); env != nullptr && *env != '\0') return env;
    return ProgramFolder().parent_path() / "bin" / "assets";
}

// The menu scene with one panel shown; `panel` is its path under the menu canvas.
void OpenMenu(const char* panel, const int width, const int height) {
    Engine::Reset();
    Time::UseFixedStep(1.0 / 60.0);
    SettingsStore::Close();
    SettingsStore::DeleteAll();
    Screen::SetSize(width, height);
    GameObject::Create("DataManager").AddComponent<DataManager>();
    FrameLoop::RunFrames(1);
    content::RegisterFrontendScenes();
    SceneManager::LoadScene("MainMenu");
    FrameLoop::RunFrames(2);
    for (const char* hidden : {"MenuCanvas/FBPanel", "MenuCanvas/SpinPanel", "MenuCanvas/Home"}) {
        if (Ref<GameObject> o = GameObject::Find(hidden)) o->SetActive(false);
    }
    if (Ref<GameObject> shown = GameObject::Find(panel)) shown->SetActive(true);
    FrameLoop::RunFrames(1);
}

void DrawMenu(benchmark::State& state, const char* panel) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    OpenMenu(panel, width, height);
    Ref<GameObject> wheel = GameObject::Find("MenuCanvas/SpinPanel/Wheel");
    auto surface = render::OffscreenSurface::Create({width, height});
    render::AssetLibrary assets(AssetsFolder());
    render::Painter painter(*surface, assets);
    render::GameRenderer renderer;
    float angle = 0.0f;
    for (auto _ : state) {
        // A new angle each frame, as a turning wheel has.
        if (wheel) wheel->transform().SetLocalEulerAngles({0.0f, 0.0f, angle += 7.5f});
        renderer.DrawFrame(painter);
        painter.EndFrame();
    }
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
    Engine::Reset();
}

void BM_MenuWheelFrame(benchmark::State& state) { DrawMenu(state, "MenuCanvas/SpinPanel"); }
void BM_MenuUnlockFrame(benchmark::State& state) { DrawMenu(state, "MenuCanvas/UnlockPanel"); }

BENCHMARK(BM_MenuWheelFrame)->Args({1280, 720})->Args({720, 1280})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuUnlockFrame)->Args({1280, 720})->Args({720, 1280})->Unit(benchmark::kMillisecond);

}  // namespace
