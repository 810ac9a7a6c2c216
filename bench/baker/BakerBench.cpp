// How long the bake and its parts take; the build runs the whole bake whenever the baker changes.
#include "Baker.h"
#include "Fonts.h"
#include "SkinPainter.h"
#include "SoundBank.h"
#include "UiPainter.h"
#include "WorldPainter.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace sa::baker {
namespace {

namespace fs = std::filesystem;

// The painter is built before the loop, so its construction is not timed. One iteration paints the
// whole of SkinLooks(), so the reported time is for the full set, not per skin.
void BM_PaintAllSkins(benchmark::State& state) {
    const SkinPainter painter;
    for (auto _ : state) {
        for (const SkinLook& look : SkinLooks()) {
            benchmark::DoNotOptimize(painter.Paint(look));
        }
    }
}
BENCHMARK(BM_PaintAllSkins)->Unit(benchmark::kMillisecond);

// One iteration covers all four groups of sprites; DoNotOptimize keeps the compiler from
// discarding results nobody reads.
void BM_PaintWorld(benchmark::State& state) {
    const WorldPainter world;
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.Food());
        benchmark::DoNotOptimize(world.CritterSprites());
        benchmark::DoNotOptimize(world.GroundSprites());
        benchmark::DoNotOptimize(world.WallSprites());
    }
}
BENCHMARK(BM_PaintWorld)->Unit(benchmark::kMillisecond);

void BM_PaintUiKit(benchmark::State& state) {
    // Fonts and painter are set up once, outside the timed loop, which leaves Paint() alone in the
    // figure.
    const Fonts fonts("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
                      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    const UiPainter ui(fonts);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui.Paint());
    }
}
BENCHMARK(BM_PaintUiKit)->Unit(benchmark::kMillisecond);

void BM_SynthesiseSounds(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "sa_bench_sounds";
    fs::create_directories(dir);
    for (auto _ : state) {
        // A fresh SoundBank each time keeps construction in the measurement, along with writing
        // into the folder made above.
        benchmark::DoNotOptimize(SoundBank().Write(dir));
    }
    // Clean-up stays after the loop so that deleting files is not timed.
    fs::remove_all(dir);
}
BENCHMARK(BM_SynthesiseSounds)->Unit(benchmark::kMillisecond);

// The whole bake as the build runs it, PNG encoding included.
void BM_FullBake(benchmark::State& state) {
    // Only the output folder and the plain font are set; the other options keep their defaults.
    BakeOptions options;
    options.out = fs::temp_directory_path() / "sa_bench_bake";
    options.plainFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    for (auto _ : state) {
        benchmark::DoNotOptimize(Bake(options));
    }
    fs::remove_all(options.out);
}
BENCHMARK(BM_FullBake)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sa::baker
