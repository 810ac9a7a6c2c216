#pragma once
// A whole load run: clients split over worker threads, a connect ramp, a streaming window that starts
// once every client is in a room (or the connect time is up), a drain, and the merged figures.
#include <functional>
#include <string>

#include "LoadOptions.h"
#include "LoadResult.h"

namespace sa::loadgen {

struct PhaseInfo {
    std::string phase;        // "streaming" when the window opens, "streamed" when it closes
    int settled = 0;          // clients in a room or given up when connecting ended
    double connectSeconds = 0;
};
// Lets a measuring script sample the server at the window's edges.
using PhaseHook = std::function<void(const PhaseInfo& info)>;

// Runs the load described by options (already validated) and returns its figures.
LoadResult RunLoad(const LoadOptions& options, const PhaseHook& onPhase = {});

}  // namespace sa::loadgen
