/*
 * Turns one deployment setting into a fill delay, with an absent key giving the caller's fallback.
 */
#include "sandbox/SandboxAdvert.h"

#include "core/DeploymentSettings.h"

namespace sa::sandbox {

FillDelay ReadFillDelay(const DeploymentSettings& settings, const std::string& key, const double fallbackSeconds) {
    if (!settings.Has(key)) return {fallbackSeconds, false};
    // Compared as text first, so this word does not reach the numeric reading.
    if (settings.GetString(key) == "never") return {0.0, true};
    const double seconds = settings.GetReal(key, static_cast<double>(settings.GetInt(key, 0)));
    if (seconds < 0.0) return {0.0, true};
    return {seconds, false};
}

}  // namespace sa::sandbox
