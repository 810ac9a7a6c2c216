#pragma once
// Small builders for authored screens: canvases, elements, pictures, labels and buttons in the
// game's chunky look, so a scene reads as a list of what is on it.
#include <functional>
#include <string>

#include "platform/engine.h"
#include "platform/richtext.h"
#include "platform/ui.h"

namespace sa::content {

inline constexpr Rgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Rgba kInk{0.16f, 0.12f, 0.25f, 1.0f};
inline constexpr Rgba kGold{1.0f, 0.84f, 0.25f, 1.0f};
inline constexpr Rgba kShade{0.05f, 0.04f, 0.12f, 0.72f};

// A screen-space canvas laid out on 1280 x 720, landscape.
GameObject& MakeCanvas(const std::string& name, int sortingOrder);
// An element centred on `position` (canvas units from the parent's centre).
GameObject& MakeRect(const std::string& name, Transform& parent, Vec2 position, Vec2 size);
// An element filling its parent.
GameObject& MakeStretch(const std::string& name, Transform& parent);
Image& MakeImage(const std::string& name, Transform& parent, const std::string& sprite, Vec2 position, Vec2 size,
                 Rgba color = kWhite);
Image& MakeFullImage(const std::string& name, Transform& parent, const std::string& sprite, Rgba color);
Text& MakeLabel(const std::string& name, Transform& parent, const std::string& text, Vec2 position, Vec2 size,
                float fontSize = 30.0f, Rgba color = kWhite);
// A button with its label as first child ("Label").
Button& MakeButton(const std::string& name, Transform& parent, const std::string& label, Vec2 position,
                   std::function<void()> onClick, Vec2 size = {220.0f, 84.0f}, const std::string& style = "ui/button");
// A panel background (nine-slice) filling most of the screen below the profile block.
GameObject& MakePanel(const std::string& name, Transform& parent, const std::string& title);

}  // namespace sa::content
