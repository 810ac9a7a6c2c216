// The menu's frame cost on the CPU renderer, one screen shape per run of the same scene: the home
// panel with its showcase strip and the profile rows, every frame stepped and drawn in full. Portrait
// and landscape come from one program run, so the figures compare side by side.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "content/FrontendScenes.h"
#include "core/DataPaths.h"
#include "frontend/SceneNames.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "profile/DataManager.h"
#include "render/AssetLibrary.h"
#include "render/GameRenderer.h"
#include "render/OffscreenSurface.h"
#include "render/Painter.h"

namespace {

std::filesystem::path AssetsFolder() {
    if (const char* env = std::getenv("SNAKE_ARENA_ASSETS"); env != nullptr && *env != '\0') return env;
    return sa::ProgramFolder().parent_path() / "bin" / "assets";
}

// The menu scene with a guest on the home panel, built once for every shape.
void OpenMenuOnce() {
    static bool open = false;
    if (open) return;
    open = true;
    sa::Engine::Reset();
    sa::Time::UseFixedStep(1.0 / 60.0);
    sa::SettingsStore::Close();
    sa::Application::SetPersistentDataPath(std::filesystem::temp_directory_path() / "sa_menu_bench");
    sa::TweenFrameHook::Install();
    sa::GameObject::Create("DataManager").AddComponent<sa::DataManager>();
    sa::FrameLoop::RunFrames(1);
    sa::DataManager::SetLoginMethod(sa::LoginMethod::GUEST);
    sa::content::RegisterFrontendScenes();
    sa::SceneManager::LoadScene(sa::scenes::kMainMenu);
    sa::FrameLoop::RunFrames(5);
    for (sa::GameObject* panel : sa::UiQuery::FindByPath("MenuCanvas/FBPanel", true)) panel->SetActive(false);
    for (sa::GameObject* panel : sa::UiQuery::FindByPath("MenuCanvas/SpinPanel", true)) panel->SetActive(false);
    for (sa::GameObject* panel : sa::UiQuery::FindByPath("MenuCanvas/Home", true)) panel->SetActive(true);
    sa::FrameLoop::RunFrames(5);
}

void BM_MenuFrame(benchmark::State& state) {
    OpenMenuOnce();
    const sa::render::PixelSize size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    sa::Screen::SetSize(size.w, size.h);
    const auto surface = sa::render::OffscreenSurface::Create(size);
    if (!surface) {
        state.SkipWithError("no offscreen surface");
        return;
    }
    sa::render::AssetLibrary assets(AssetsFolder());
    sa::render::Painter painter(*surface, assets);
    sa::render::GameRenderer renderer;
    renderer.DrawFrame(painter);  // warm the sprite and text caches
    for (auto _ : state) {
        sa::FrameLoop::RunFrame();
        renderer.DrawFrame(painter);
        surface->Present();
    }
    state.counters["pixels"] = static_cast<double>(size.w) * size.h;
}

BENCHMARK(BM_MenuFrame)->Args({720, 1280})->Args({1280, 720})->Args({1080, 2340})->Args({2560, 1080})->Unit(benchmark::kMillisecond);

}  // namespace


