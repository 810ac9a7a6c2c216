// A full arena frame on the CPU renderer at 1280x720: zone grounds, walls, 15 snakes of 60 parts,
// 200 food pieces, 30 critters and a HUD of labels and bars, all inside the camera's view (the worst
// case: in play most of them are off screen and skipped).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "core/DataPaths.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/visuals.h"
#include "render/GameRenderer.h"
#include "render/OffscreenSurface.h"
#include "render/Painter.h"
#include "render/SceneDrawList.h"

namespace {

using namespace sa::render;

// An environment variable that is unset or empty falls through to the default, which is worked out
// from the program's folder: with /a/b as that folder, the result is /a/bin/assets.
std::filesystem::path AssetsFolder() {
    if (const char* env = std::getenv("SNAKE_ARENA_ASSETS"); env != nullptr && *env != '\0') return env;
    return sa::ProgramFolder().parent_path() / "bin" / "assets";
}

// BuildScene indexes this with the snake number, so it needs at least as many names as there are
// snakes, now 15 of each.
const char* const kSkins[] = {"armourd", "pizza", "ninja", "rainbow", "zombie", "toy", "taco", "lava",
                              "cop", "clown", "donut", "pirate", "spiky", "turtle", "origami"};
const char* const kFood[] = {"food/grass/apple", "food/lava/chili", "food/snow/blueberry", "food/desert/dates"};
const char* const kGrounds[] = {"ground/grass", "ground/lava", "ground/snow", "ground/desert"};

// The camera shows about 25 x 14 world units (51 pixels per unit); everything is spread over that view.
const TopDownCamera kCamera{0, 6.5f, 0, 7.0f};

// The generator is created anew with a fixed seed on every call, so food and critters land in the
// same places in each frame and runs can be compared. Only `time` changes the picture: it turns
// the critters and moves the snakes' waves. Food and critters draw from one random sequence, so
// changing the food count also moves the critters.
SceneDrawList BuildScene(const float time) {
    SceneDrawList list;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-12.0f, 12.0f);
    std::uniform_real_distribution<float> z(-7.0f, 7.0f);
    // Zone grounds: four quadrants of tiles.
    for (int gx = -7; gx < 7; ++gx) {
        for (int gz = -4; gz < 4; ++gz) {
            SceneSprite g;
            // West or east picks 0 or 1, and south or north adds 0 or 2: gx = 3 with gz = -1 gives
            // index 1, lava.
            g.sprite = kGrounds[(gx < 0 ? 0 : 1) + (gz < 0 ? 0 : 2)];
            // Adding half a tile turns the grid corner into a centre. Columns -7 to 6 give centres
            // -13 to 13, so the tiles cover x from -14 to 14, a little wider than the view.
            g.x = static_cast<float>(gx) * 2.0f + 1.0f;
            g.z = static_cast<float>(gz) * 2.0f + 1.0f;
            g.y = -1;
            g.width = g.height = 2.0f;
            g.sortingLayer = -10;
            list.Add(g);
        }
    }
    for (int w = 0; w < 12; ++w) {
        SceneSprite wall;
        wall.sprite = "walls/stone";
        wall.x = -12.0f + static_cast<float>(w) * 2.0f;
        wall.z = 7.5f;
        wall.width = 2.0f;
        wall.height = 1.0f;
        wall.sortingLayer = -5;
        list.Add(wall);
    }
    for (int f = 0; f < 200; ++f) {
        SceneSprite food;
        food.sprite = kFood[f % 4];
        food.x = x(random);
        food.z = z(random);
        food.width = food.height = 0.35f;
        list.Add(food);
    }
    for (int c = 0; c < 30; ++c) {
        SceneSprite critter;
        critter.sprite = "critters/frog";
        critter.x = x(random);
        critter.z = z(random);
        critter.width = critter.height = 0.9f;
        // The step of 37 degrees makes neighbouring critters face different ways, and each turns
        // 40 degrees per unit of time. The angle is not wrapped: critter 10 already starts at 370.
        critter.yawDegrees = static_cast<float>(c * 37) + time * 40.0f;
        critter.tint = c % 3 == 0 ? Color{255, 110, 110, 255} : Color{255, 255, 255, 255};
        critter.sortingOrder = 5;
        list.Add(critter);
    }
    for (int s = 0; s < 15; ++s) {
        // Snakes stand in a grid of five columns and three rows. Snake 7 is in column 2, row 1,
        // which gives baseX = -1 and baseZ = 0.
        const float baseX = -11.0f + static_cast<float>(s % 5) * 5.0f;
        const float baseZ = -5.0f + static_cast<float>(s / 5) * 5.0f;
        // Each snake is slightly larger than the one before, from 0.8 for the first to 1.024 for
        // the last, so the same part picture is not drawn at one size only.
        const float scale = 0.8f * (1.0f + 0.02f * static_cast<float>(s));
        for (int k = 0; k < 60; ++k) {
            SceneSprite part;
            const bool head = k == 0;
            part.sprite = std::string("skins/") + kSkins[s] + (head ? "/head" : (k % 2 == 1 ? "/body0" : "/body1"));
            // The phase grows by 0.25 radians per part, so 60 parts span nearly 15 radians, a
            // little over two full waves. Adding `time` makes the wave travel along the body.
            const float t = static_cast<float>(k) * 0.25f + time;
            part.x = baseX + std::sin(t) * 1.2f;
            // Parts lie 0.07 apart while being at least 0.8 wide, so they overlap heavily. The
            // body runs from baseZ + 2 down to about baseZ - 2.13.
            part.z = baseZ + 2.0f - static_cast<float>(k) * 0.07f;
            part.y = -0.0001f * static_cast<float>(k);
            part.width = part.height = scale;
            // The cosine is the slope of the sine used for x, so a part is turned most where it
            // crosses the middle and not at all at the widest swing.
            part.yawDegrees = std::cos(t) * 50.0f;
            // The order falls by one per part, from 10000 at the head to 9941 at the tail, which
            // gives the overlapping parts of a snake a definite order. The values stay far above
            // the critters' 5.
            part.sortingOrder = head ? 10000 : 10000 - k;
            list.Add(part);
        }
    }
    return list;
}

// Most of the HUD is the same in every frame; only the energy text and the boost fill follow
// `frame`. Both count down from 100 to 1 and start again, so frame 99 shows 1 and frame 100 shows
// 100.
void DrawHud(Painter& p, const int frame) {
    TextStyle label;
    label.size = 24;
    label.face = FontFace::Bold;
    const std::string energy = "Energy: " + std::to_string(100 - frame % 100);
    p.DrawText(energy, {20, 20, 300, 30}, label);
    p.DrawText("Mass: 42", {20, 52, 300, 30}, label);
    p.DrawText("Level 7", {1000, 20, 260, 30}, label);
    p.DrawText("1250", {1050, 56, 200, 30}, label);
    p.DrawText("12", {1050, 90, 200, 30}, label);
    for (int r = 0; r < 5; ++r) p.DrawText(std::to_string(r + 1) + ". Player " + std::to_string(r), {20, 120.0f + r * 28.0f, 260, 28}, label);
    p.DrawImage("ui/bar/frame", {440, 20, 400, 36}, {255, 255, 255, 255});
    p.DrawFilledImage("ui/bar/exp_fill", {440, 20, 400, 36}, {255, 255, 255, 255}, {FillMethod::Horizontal, 0.37f, 0});
    p.DrawImage("ui/icon/coin", {1000, 56, 32, 32}, {255, 255, 255, 255});
    p.DrawImage("ui/icon/egg", {1000, 90, 32, 32}, {255, 255, 255, 255});
    p.DrawImage("ui/boost/button", {1100, 540, 140, 140}, {255, 255, 255, 255});
    p.DrawFilledImage("ui/boost/fill", {1100, 540, 140, 140}, {255, 255, 255, 255},
                      {FillMethod::Radial360, static_cast<float>(100 - frame % 100) / 100.0f, 0});
    p.DrawImage("ui/joystick/base", {60, 500, 180, 180}, {255, 255, 255, 160});
    p.DrawImage("ui/joystick/knob", {115, 555, 70, 70}, {255, 255, 255, 255});
}

// Surface and assets are declared before the painter that is built on them, so they are destroyed
// after it.
void BM_ArenaFrame(benchmark::State& state) {
    AssetLibrary assets(AssetsFolder());
    auto surface = OffscreenSurface::Create({1280, 720});
    Painter painter(*surface, assets);
    int frame = 0;
    for (auto _ : state) {
        // Building the draw list, with its many strings, is kept out of the measured time. Sixty
        // frames advance the scene by one unit of time.
        state.PauseTiming();
        SceneDrawList scene = BuildScene(static_cast<float>(frame) / 60.0f);
        state.ResumeTiming();
        painter.Clear({40, 40, 40, 255});
        scene.Draw(painter, kCamera);
        DrawHud(painter, frame);
        painter.EndFrame();
        benchmark::DoNotOptimize(surface->Pixels());
        benchmark::ClobberMemory();
        ++frame;
    }
    // The count does not depend on time, so a scene built at 0 serves: 112 tiles, 12 walls, 200
    // food pieces, 30 critters and 900 snake parts make 1254.
    state.counters["sprites"] = static_cast<double>(BuildScene(0).Size());
    // For looking at what was measured.
    if (const char* png = std::getenv("SA_BENCH_PNG"); png != nullptr && *png != '\0') surface->ReadPixels().SavePng(png);
}
BENCHMARK(BM_ArenaFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same frame built from the engine's objects (sprite renderers under the main camera, a canvas
// of labels and bars), drawn by the game's own frame renderer: collecting included.
void BuildEngineScene() {
    sa::Engine::Reset();
    sa::Time::UseFixedStep(1.0 / 60.0);
    sa::GameObject& cam = sa::GameObject::Create("Main Camera");
    cam.SetTag("MainCamera");
    // This position repeats kCamera's by hand, while the size below is read from it; move both
    // together or the two benchmarks show different views.
    cam.transform().SetPosition({0.0f, 6.5f, 0.0f});
    cam.AddComponent<sa::Camera>().orthographicSize = kCamera.orthographicSize;
    // The scene is frozen at one moment: its sprites become engine objects once, and nothing moves
    // them afterwards.
    SceneDrawList scene = BuildScene(0.3f);
    for (const SceneSprite& s : scene.Sprites()) {
        sa::GameObject& go = sa::GameObject::Create(s.sprite);
        go.transform().SetPosition({s.x, s.y, s.z});
        go.transform().SetRotation(sa::math::Euler(0.0f, s.yawDegrees, 0.0f));
        auto& sr = go.AddComponent<sa::SpriteRenderer>();
        sr.sprite.name = s.sprite;
        sr.size = {s.width, s.height};
        // Byte channels become fractions, so 110 becomes about 0.43. Alpha is set to 1 whatever
        // the tint holds.
        sr.color = {s.tint.r / 255.0f, s.tint.g / 255.0f, s.tint.b / 255.0f, 1.0f};
        // Layer and order are folded into one number. The factor must exceed the largest order in
        // use, 10000, so that layers cannot mix: grounds land at -1000000, walls at -500000 and
        // heads at 10000.
        sr.sortingOrder = s.sortingLayer * 100000 + s.sortingOrder;
    }
    sa::GameObject& canvas = sa::GameObject::Create("Canvas");
    canvas.AddComponent<sa::RectTransform>();
    canvas.AddComponent<sa::Canvas>().referenceResolution = {1920.0f, 1080.0f};
    const auto element = [&canvas](const char* name, const sa::Vec2 at, const sa::Vec2 size) -> sa::GameObject& {
        sa::GameObject& go = sa::GameObject::Create(name, canvas.transform());
        auto& rect = go.AddComponent<sa::RectTransform>();
        // Anchors and pivot all sit at the top left corner, so positions are offsets from there
        // and a negative y goes down.
        rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 1.0f};
        rect.sizeDelta = size;
        rect.SetAnchoredPosition(at);
        return go;
    };
    for (int i = 0; i < 10; ++i) {
        auto& text = element("Label", {30.0f, -30.0f - 50.0f * static_cast<float>(i)}, {500.0f, 48.0f}).AddComponent<sa::Text>();
        text.fontSize = 36;
        text.font = "bold";
        text.alignment = sa::TextAnchor::MiddleLeft;
        text.SetText(i == 0 ? "Energy: 100" : "Player " + std::to_string(i) + "  " + std::to_string(120 - i * 7));
    }
    for (int i = 0; i < 3; ++i) {
        sa::GameObject& bar = element("Bar", {660.0f, -30.0f - 60.0f * static_cast<float>(i)}, {600.0f, 44.0f});
        auto& frame = bar.AddComponent<sa::Image>();
        frame.sprite.name = "ui/bar/frame";
        frame.type = sa::Image::Type::Sliced;
        // The fill is a sibling of its frame under the canvas, not a child, so it repeats the same
        // position and size; change both together.
        auto& fill = element("Fill", {660.0f, -30.0f - 60.0f * static_cast<float>(i)}, {600.0f, 44.0f}).AddComponent<sa::Image>();
        fill.sprite.name = "ui/bar/exp_fill";
        fill.type = sa::Image::Type::Filled;
        fill.SetFillAmount(0.3f + 0.2f * static_cast<float>(i));
    }
    // The one engine frame runs here, before timing starts; the measured loop only draws.
    sa::FrameLoop::RunFrame();
}

void BM_ArenaFrameFromScene(benchmark::State& state) {
    // The last argument, 0, keeps a value the caller has already set. Otherwise the default folder
    // is put into the environment for the rest of the process, where other code reading the
    // variable finds the same assets.
    setenv("SNAKE_ARENA_ASSETS", AssetsFolder().c_str(), 0);
    BuildEngineScene();
    AssetLibrary assets(AssetsFolder());
    auto surface = OffscreenSurface::Create({1280, 720});
    Painter painter(*surface, assets);
    GameRenderer renderer;
    for (auto _ : state) {
        renderer.DrawFrame(painter);
        benchmark::DoNotOptimize(surface->Pixels());
        benchmark::ClobberMemory();
    }
    state.counters["sprites"] = static_cast<double>(renderer.LastSceneSize());
    if (const char* png = std::getenv("SA_BENCH_SCENE_PNG"); png != nullptr && *png != '\0') surface->ReadPixels().SavePng(png);
    // Each repetition calls this function again and builds the scene anew, so the objects are
    // cleared at the end.
    sa::Engine::Reset();
}
BENCHMARK(BM_ArenaFrameFromScene)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
