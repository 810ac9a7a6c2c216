// Saving the player record: one SaveLocalPlayerData (JSON form, one durable SQLite commit). The
// target is p99 <= 10 ms. Each save is timed on its own; the run reports the median and the 99th
// percentile of single saves as counters, and also across repetitions (statistics "median", "p99").
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "core/Log.h"
#include "platform/engine_random.h"
#include "platform/settings_store.h"
#include "profile/PlayerProfile.h"
#include "profile/SnakeCatalogue.h"

namespace {

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void BM_SaveLocalPlayerData(benchmark::State& state) {
    // On the real disk beside the working folder (a temp folder may be in memory).
    const auto folder = std::filesystem::current_path() / ("profile-save-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    sa::SettingsStore::Open(folder);
    sa::PlayerProfile profile(folder.string());
    profile.LoadOrCreateLocalPlayerData();
    sa::PlayerProfile::SetLoginMethod(sa::LoginMethod::FACEBOOK);
    profile.UpdateFacebookInfo("1234567890123456", "Alexandra", "https://graph.example/1234567890123456/picture");
    for (int i = 0; i < sa::SnakeCatalogue::kCount; i += 2) profile.AcquireSnake(sa::SnakeCatalogue::IdAt(i));

    std::vector<double> ms;
    for (auto _ : state) {
        profile.AddCoins(1);
        profile.AddExp(37);
        const auto start = std::chrono::steady_clock::now();
        const bool saved = profile.SaveLocalPlayerData();
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(saved);
        const double elapsed = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(elapsed);
        ms.push_back(elapsed * 1000.0);
    }
    state.counters["p50_ms"] = Percentile(ms, 0.50);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["max_ms"] = Percentile(ms, 1.0);
    sa::SettingsStore::Close();
    std::filesystem::remove_all(folder);
}

double P99(const std::vector<double>& v) { return Percentile(v, 0.99); }

BENCHMARK(BM_SaveLocalPlayerData)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000)
    ->Repetitions(3)
    ->ComputeStatistics("p99", P99);

}  // namespace
