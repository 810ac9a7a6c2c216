#pragma once
// The game's start-up for everything outside the engine: the deployment settings file, and the
// stand-ins for the ad networks, Facebook, Apple and the invite view configured from it, with the ads
// manager, the chat client's service settings and the picture folders the sign-in may read.
#include <filesystem>
#include <string>

namespace sa {

class DeploymentSettings;

// The --config file when given, else "snake-arena.toml" in the data folder (no file: defaults).
// A --config file that does not exist is an error, so a mistyped path is not run silently on defaults;
// so is a file that does not parse or holds a value of the wrong kind (*error names file, line, key).
bool LoadDeploymentSettings(const std::string& configFlag, const std::filesystem::path& dataFolder,
                            DeploymentSettings& settings, std::string* error);

// Installs the stand-ins and the ads manager, derives the chat settings from the rooms settings and
// allows the configured sandbox picture folders to file:// texture requests. Call once, before the
// first scene loads.
void StartOutsideServices(const DeploymentSettings& settings, const std::filesystem::path& dataFolder);

}  // namespace sa
