#pragma once
// The running application: folders, start-up options, quitting, and the frame loop with the hook
// points other layers (rooms client, tweens, window) plug into without the engine knowing them.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace sa {

struct ApplicationOptions {
    std::filesystem::path dataFolder;     // empty: DefaultDataFolder()
    std::optional<double> fixedDt;        // every frame lasts this long (headless, tests)
    std::optional<std::int32_t> seed;     // Random.InitState
    std::optional<std::string> clockUtc;  // wall clock start, ISO 8601 UTC
    bool logToFile = true;                // rotating log file in the data folder
    bool logToStderr = true;
};

class Application {
public:
    // Sets folders, logging, clock and seed. False (with a message on stderr) for a bad option.
    static bool Init(const ApplicationOptions& options, std::string* error = nullptr);
    static const std::filesystem::path& persistentDataPath();
    static std::filesystem::path streamingAssetsPath();
    static void SetPersistentDataPath(std::filesystem::path folder);

    // Asks the loop to stop after this frame; OnApplicationQuit runs before objects go.
    static void Quit();
    static bool quitRequested();
    // Frames per second the real-clock loop aims for (60 by default; <= 0: as fast as possible).
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
};

// Points in the frame where other layers plug in (see engine/FrameLoop.cpp for the whole order).
enum class FrameHook {
    Dispatch,    // rooms client: RPCs, stream values and notices received since the last frame
    Input,       // window layer: poll events and feed Input
    Tweens,      // tween engine: advance tweens after LateUpdate
    Draw,        // renderer
    AfterFrame,  // rooms client: send what the frame produced
};
using HookId = std::uint64_t;

class FrameLoop {
public:
    static HookId AddHook(FrameHook where, std::function<void()> fn);
    static void RemoveHook(HookId id);
    // Runs one frame. Exceptions from components and hooks are logged and the frame goes on.
    static void RunFrame();
    static void RunFrames(int n);
    // Runs frames until Quit (paced to targetFrameRate on the real clock), then Shutdown.
    static void Run();
    // OnApplicationQuit on every live component, then destroys every object.
    static void Shutdown();
    static bool insideFrame();
};

// Test support: back to a fresh engine (no objects, scenes, templates, hooks, tasks; fixed step 0.02
// frames, seed 0, time 0). Everything registered is forgotten.
class Engine {
public:
    static void Reset();
};

}  // namespace sa
