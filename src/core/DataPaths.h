#pragma once
// Where the game keeps its files: the player's data folder (settings store, picture, logs) and the
// read-only streaming-assets folder that ships beside the program.
#include <filesystem>
#include <optional>

namespace sa {

// $XDG_DATA_HOME/snake-arena, else ~/.local/share/snake-arena, else ./snake-arena-data.
std::filesystem::path DefaultDataFolder();

// The folder of the running program (from /proc/self/exe), or the working folder when unknown.
std::filesystem::path ProgramFolder();

// "assets" beside the program, or $SNAKE_ARENA_ASSETS when set (tests and installs elsewhere).
std::filesystem::path StreamingAssetsFolder();

}  // namespace sa
