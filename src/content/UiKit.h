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
// Amounts on the light panels: gold there cannot be read, this deep amber can (about 5:1).
inline constexpr Rgba kAmber{0.62f, 0.36f, 0.0f, 1.0f};
inline constexpr Rgba kShade{0.05f, 0.04f, 0.12f, 0.72f};

// The two shapes screens are arranged for: landscape on 1280 x 720, portrait on 720 x 1280. A canvas
// always holds the whole reference (it grows along the screen's longer side), so an arrangement
// made for it is never cropped.
inline constexpr Vec2 kLandscapeReference{1280.0f, 720.0f};
inline constexpr Vec2 kPortraitReference{720.0f, 1280.0f};
// Kept free of the screen's edges by every arranged element, canvas units.
inline constexpr float kScreenMargin = 12.0f;

// A screen-space canvas for both shapes; its direct children with a placement keep to its safe part
// (the margin, the device's insets and, with `bannerBands`, the advert banner's band in portrait).
GameObject& MakeCanvas(const std::string& name, int sortingOrder, bool bannerBands = false);
// The same place in both shapes, centred on `position` from the parent's centre.
RectPlacement Centred(Vec2 position, Vec2 size, float scale = 1.0f);
// Gives `object` its landscape and portrait places; returns it for chaining.
GameObject& Place(GameObject& object, const RectPlacement& landscape, const RectPlacement& portrait);
template <class T>
T& Place(T& component, const RectPlacement& landscape, const RectPlacement& portrait) {
    Place(component.gameObject(), landscape, portrait);
    return component;
}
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
// A panel background (nine-slice) filling the screen's safe part below the profile rows, its title
// along the top.
GameObject& MakePanel(const std::string& name, Transform& parent, const std::string& title);
// How much of the safe part's top the profile rows take above every panel, per shape.
inline constexpr float kLandscapeTopRows = 96.0f;
inline constexpr float kPortraitTopRows = 168.0f;
// A popup's shade over a whole canvas, filling it and taking every press, so nothing behind the popup
// (the top rows included) stays bright or can be pressed beside it. Add it last, or raise it.
GameObject& MakeShade(const std::string& name, Transform& canvas);
// Inside a shade made by MakeShade: the rectangle `panel` (a direct child of the same canvas) takes,
// kept so whenever the screen changes, so a popup's box keeps the spot it would have on its panel.
GameObject& MakePanelStage(const std::string& name, Transform& shade, GameObject& panel);

}  // namespace sa::content
