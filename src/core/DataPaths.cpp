/*
 * Works out the default folders for player data, the program and its assets. An environment
 * variable comes first where one applies, and the working folder is the last resort.
 */
#include "core/DataPaths.h"

#include <cstdlib>
#include <system_error>

namespace sa {
namespace {

std::optional<std::filesystem::path> EnvPath(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset; otherwise an empty XDG_DATA_HOME would give the
    // relative path "snake-arena".
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace

std::filesystem::path DefaultDataFolder() {
    if (auto xdg = EnvPath("XDG_DATA_HOME")) return *xdg / "snake-arena";
    if (auto home = EnvPath("HOME")) return *home / ".local" / "share" / "snake-arena";
    return std::filesystem::current_path() / "snake-arena-data";
}

std::filesystem::path ProgramFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

std::filesystem::path StreamingAssetsFolder() {
    if (auto env = EnvPath("SNAKE_ARENA_ASSETS")) return *env;
    return ProgramFolder() / "assets";
}

}  // namespace sa
