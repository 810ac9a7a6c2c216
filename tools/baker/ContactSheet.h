#pragma once
// A labelled grid of every sprite, for people reviewing the art.
#include "Fonts.h"
#include "Sprite.h"

#include <filesystem>
#include <vector>

namespace sa::baker {

// Writes `file`; each sprite is drawn at `scale` (shrunk further to fit its cell) and named below it.
void WriteContactSheet(const std::filesystem::path& file, const std::vector<const Sprite*>& sprites,
                       const Fonts& fonts, double scale = 1.0);

}  // namespace sa::baker
