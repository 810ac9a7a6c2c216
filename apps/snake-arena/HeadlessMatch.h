#pragma once
// snake-arena --headless: straight into a match on a fixed step, optionally steered by an
// autopilot, ending after S seconds or at the local snake's death with one JSON report.
#include <cstdint>
#include <optional>
#include <string>

namespace sa {

class DeploymentSettings;

struct HeadlessOptions {
    double seconds = 60.0;
    std::int32_t seed = 1;
    bool autopilot = false;
    bool server = false;                // on a shared server: frames keep real time so clients meet
    std::string report = "-";           // a file, or "-" for stdout
    std::optional<double> crashAfter;   // the autopilot steers into the scenery after this many seconds
    std::string screenshot;             // when set, the last frame of the run as PNG
    std::string name;                   // when set, the display name the player enters the match with
    double hold = 0.0;                  // after the play, seconds of a still match (time stopped, the
                                        // network still delivering) before the report
    int screenshotWidth = 1280, screenshotHeight = 720;
};

// Runs the match and writes the report; the process exit code: 0, or 1 when the client never got into
// a room (the report then says "joined": false and the "error") or the screenshot failed.
int RunHeadlessMatch(const HeadlessOptions& options, const DeploymentSettings& settings);

}  // namespace sa
