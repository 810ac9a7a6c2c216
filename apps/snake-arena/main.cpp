// snake-arena: the game in its window; --headless runs it without one, --offscreen draws every frame
// into memory, and --drive answers automation commands on stdin instead.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <CLI/CLI.hpp>

#include "GameContent.h"
#include "HeadlessMatch.h"
#include "OutsideServices.h"
#include "core/DeploymentSettings.h"
#include "net/view/Network.h"
#include "net/view/NetworkDriverCommands.h"
#include "core/Log.h"
#include "platform/engine.h"
#include "platform/engine_driver.h"
#include "platform/render.h"
#include "platform/settings_store.h"
#include "engine/tween/TweenFrameHook.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiDriverCommands.h"
#include "profile/ProfileDriverCommands.h"
#include "rooms/MatchDriverCommands.h"
#include "services/host/LocalServices.h"

namespace {

std::atomic<bool> gStop{false};

extern "C" void OnStopSignal(int) { gStop = true; }

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Snake Arena"};
    bool drive = false;
    std::string dataDir, clock, config;
    std::optional<double> fixedDt;
    std::optional<std::int32_t> seed;
    std::optional<long> frames;
    cli.add_flag("--drive", drive, "answer JSON-line automation commands on stdin");
    cli.add_option("--data-dir", dataDir, "the player's data folder");
    cli.add_option("--config", config, "the deployment settings file (default: snake-arena.toml in the data folder)");
    cli.add_option("--fixed-dt", fixedDt, "every frame lasts this many seconds (repeatable runs)");
    cli.add_option("--seed", seed, "seed of the random generator");
    cli.add_option("--clock", clock, "wall clock start, ISO 8601 UTC (2026-12-23T10:00:00.000Z)");
    cli.add_option("--frames", frames, "headless: stop after this many frames");
    bool headless = false, offscreen = false, phone = false;
    std::optional<double> seconds;
    std::string size, screenshot, server;
    sa::HeadlessOptions match;
    cli.add_flag("--headless", headless, "play one match without a window and write its report");
    cli.add_flag("--offscreen", offscreen, "draw every frame into memory instead of a window (no display needed)");
    cli.add_option("--size", size, "screen size, WxH (default 1280x720): the window, the offscreen picture or the driver's screen");
    cli.add_flag("--phone", phone, "a phone-shaped 720x1280 window");
    cli.add_option("--seconds", seconds, "stop after this many seconds of game time");
    cli.add_option("--screenshot", screenshot, "write the run's last frame to this PNG file");
    cli.add_flag("--autopilot", match.autopilot, "headless: let the autopilot steer the local snake");
    cli.add_option("--server", server, "a shared snake-arena-server, HOST:PORT");
    cli.add_option("--crash-after", match.crashAfter, "headless: the autopilot steers into the scenery after S seconds");
    cli.add_option("--report", match.report, "headless: where the report goes (a file, or - for stdout)");
    cli.add_option("--name", match.name, "headless: the display name to play under");
    cli.add_option("--hold", match.hold, "headless: seconds the match stands still before the report (time stopped)");
    CLI11_PARSE(cli, argc, argv);
    sa::DisplayOptions display;
    if (!size.empty() && !sa::ParseSize(size, display.width, display.height)) {
        std::fprintf(stderr, "snake-arena: --size wants WxH, e.g. 1280x720\n");
        return 2;
    }
    display.phone = phone && size.empty();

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
    sa::NetworkDriverCommands::Register();
    sa::MatchDriverCommands::Register();
    sa::RegisterGameContent();
    sa::Display::InstallDriverCommands();
    sa::DeploymentSettings settings;
    if (!sa::LoadDeploymentSettings(config, sa::Application::persistentDataPath(), settings, &error)) {
        std::fprintf(stderr, "snake-arena: %s\n", error.c_str());
        sa::SettingsStore::Close();
        return 2;
    }
    // --server wins over the settings file; without either the rooms service runs in this process.
    if (!server.empty()) settings.SetString("rooms.address", server);
    sa::StartOutsideServices(settings, sa::Application::persistentDataPath());
    sa::Network::Configure(settings);
    // With no server, this program runs the game services for its own player: the rooms service in
    // this process on the game's clock (seeded, so a seeded headless run repeats), chat on loopback.
    sa::LocalServices local;
    if (settings.GetString("rooms.address").empty() &&
        !local.Start(seed ? static_cast<std::uint64_t>(*seed)
                          : headless ? static_cast<std::uint64_t>(match.seed) : std::random_device{}())) {
        std::fprintf(stderr, "snake-arena: the game services for single-player play could not start\n");
        sa::SettingsStore::Close();
        return 2;
    }

    if (headless) {
        if (seed) match.seed = *seed;
        if (seconds) match.seconds = *seconds;
        match.server = !server.empty();
        match.screenshot = screenshot;
        match.screenshotWidth = display.phone ? 720 : display.width;
        match.screenshotHeight = display.phone ? 1280 : display.height;
        const int code = sa::RunHeadlessMatch(match, settings);
        sa::SettingsStore::Close();
        return code;
    }

    if (drive) {
        // No frame runs before the first command: settings written first are what start-up reads.
        sa::Driver driver;
        // --size / --phone give the driver's screen its shape; screenshots and clicks follow it.
        if (!size.empty() || phone) sa::Screen::SetSize(display.phone ? 720 : display.width, display.phone ? 1280 : display.height);
        sa::SceneManager::LoadScene(0);
        std::ios::sync_with_stdio(false);
        const int code = driver.Run(std::cin, std::cout);
        sa::Network::Shutdown();
        sa::SettingsStore::Close();
        return code;
    }

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    if (offscreen) {
        display.sound = false;
        if (!sa::Display::OpenOffscreen(display)) return 1;
    } else {
        if (!sa::Display::OpenWindow(display)) {
            std::fprintf(stderr, "snake-arena: no display to open a window on; use --offscreen --size WxH to draw "
                                 "into memory, or --headless to run without drawing\n");
            return 1;
        }
    }
    sa::SceneManager::LoadScene(0);
    sa::FrameLoop::AddHook(sa::FrameHook::AfterFrame, [frames, seconds] {
        if (gStop || (frames && sa::Time::frameCount() >= *frames) || (seconds && sa::Time::time() >= *seconds)) {
            sa::Application::Quit();
        }
    });
    // The last frame is saved before shutdown destroys the objects it shows.
    bool shot = true;
    if (!screenshot.empty()) {
        const int shotW = display.phone ? 720 : display.width;
        const int shotH = display.phone ? 1280 : display.height;
        sa::FrameLoop::AddHook(sa::FrameHook::AfterFrame, [&screenshot, &shot, shotW, shotH] {
            if (!sa::Application::quitRequested()) return;
            shot = sa::Display::IsOpen() ? sa::Display::SaveLastFrame(screenshot)
                                         : sa::Display::SaveScreenshot(screenshot, shotW, shotH);
        });
    }
    sa::FrameLoop::Run();
    // The rooms service hears the game go as it closes, not when its link times out.
    sa::Network::Shutdown();
    sa::Display::Close();
    sa::SettingsStore::Close();
    sa::log::Shutdown();
    return shot ? 0 : 1;
}
