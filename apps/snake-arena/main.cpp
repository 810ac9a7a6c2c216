// snake-arena: the game. Until the window exists it runs the start-up scene headless; with --drive it
// answers automation commands on stdin instead.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "GameContent.h"
#include "HeadlessMatch.h"
#include "arena/NetworkMatchNet.h"
#include "core/Log.h"
#include "platform/engine.h"
#include "platform/engine_driver.h"
#include "platform/settings_store.h"
#include "engine/tween/TweenFrameHook.h"
#include "engine/ui/UiDriverCommands.h"
#include "profile/ProfileDriverCommands.h"

namespace {

std::atomic<bool> gStop{false};

extern "C" void OnStopSignal(int) { gStop = true; }

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Snake Arena"};
    bool drive = false;
    std::string dataDir, clock;
    std::optional<double> fixedDt;
    std::optional<std::int32_t> seed;
    std::optional<long> frames;
    cli.add_flag("--drive", drive, "answer JSON-line automation commands on stdin");
    cli.add_option("--data-dir", dataDir, "the player's data folder");
    cli.add_option("--fixed-dt", fixedDt, "every frame lasts this many seconds (repeatable runs)");
    cli.add_option("--seed", seed, "seed of the random generator");
    cli.add_option("--clock", clock, "wall clock start, ISO 8601 UTC (2026-12-23T10:00:00.000Z)");
    cli.add_option("--frames", frames, "headless: stop after this many frames");
    bool headless = false;
    sa::HeadlessOptions match;
    std::string server;
    cli.add_flag("--headless", headless, "play one match headless and write its report");
    cli.add_option("--seconds", match.seconds, "headless: seconds of game time to play");
    cli.add_flag("--autopilot", match.autopilot, "headless: let the autopilot steer the local snake");
    cli.add_option("--server", server, "a shared snake-arena-server, HOST:PORT");
    cli.add_option("--crash-after", match.crashAfter, "headless: the autopilot steers into the scenery after S seconds");
    cli.add_option("--report", match.report, "headless: where the report goes (a file, or - for stdout)");
    CLI11_PARSE(cli, argc, argv);

    sa::ApplicationOptions options;
    options.dataFolder = dataDir;
    options.fixedDt = fixedDt;
    options.seed = seed;
    if (!clock.empty()) options.clockUtc = clock;
    std::string error;
    if (!sa::Application::Init(options, &error)) {
        std::fprintf(stderr, "snake-arena: %s\n", error.c_str());
        return 2;
    }
    // The settings store lives in the data folder for the whole run; closing it saves what is pending.
    sa::SettingsStore::Open(sa::Application::persistentDataPath());
    sa::TweenFrameHook::Install();
    sa::UiDriverCommands::Install();
    sa::ProfileDriverCommands::Register();
    sa::RegisterGameContent();
    // The match reaches the rooms through the network layer (embedded service unless configured).
    sa::MatchNet::Use(std::make_unique<sa::NetworkMatchNet>());

    if (headless) {
        if (seed) match.seed = *seed;
        if (!server.empty()) match.server = server;
        const int code = sa::RunHeadlessMatch(match);
        sa::SettingsStore::Close();
        return code;
    }

    if (drive) {
        // No frame runs before the first command: settings written first are what start-up reads.
        sa::Driver driver;
        sa::SceneManager::LoadScene(0);
        std::ios::sync_with_stdio(false);
        const int code = driver.Run(std::cin, std::cout);
        sa::SettingsStore::Close();
        return code;
    }

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::puts("Snake Arena: no window yet; running the start-up scene headless (Ctrl+C stops).");
    std::fflush(stdout);
    sa::SceneManager::LoadScene(0);
    sa::FrameLoop::AddHook(sa::FrameHook::AfterFrame, [frames] {
        if (gStop || (frames && sa::Time::frameCount() >= *frames)) sa::Application::Quit();
    });
    sa::FrameLoop::Run();
    sa::SettingsStore::Close();
    sa::log::Shutdown();
    return 0;
}
