#pragma once
// The scenes the front end moves between and the settings-store keys that carry state across a switch.

namespace sa {

namespace scenes {
inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kMatch = "GameScene222";
inline constexpr int kStartupIndex = 0;
inline constexpr int kMainMenuIndex = 1;
inline constexpr int kMatchIndex = 2;
}  // namespace scenes

namespace keys {
inline constexpr const char* kLoadProgressScene = "load_progress_scene";
inline constexpr const char* kDisplayName = "display_name";
inline constexpr const char* kLastDateSpin = "LastDateSpin";
inline constexpr const char* kCoinsAmount = "coinsAmount";
inline constexpr const char* kSnakeInfoText = "snakeInfoText";
inline constexpr const char* kAudioGame = "AudioGame";
}  // namespace keys

}  // namespace sa
