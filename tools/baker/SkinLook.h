#pragma once
// How each of the 30 catalogue skins looks: its colours, the pattern on its body discs and head,
// the eyes and what sits on or under its head. One entry per catalogue id, in catalogue order.
#include "Paint.h"

#include <span>
#include <string_view>

namespace sa::baker {

enum class EyeStyle { Round, Sleepy, Angry, Glow, Socket, Button, Visor, Carved, Headlights, Goggles };
enum class HeadShape { Oval, Pointed };

struct SkinLook;
// Draws a pattern in a frame centred on the disc, already clipped to it. `variant` is 0 or 1 for
// the two alternating body sprites and 2 for the head.
using PatternFn = void (*)(cairo_t* cr, const SkinLook& look, double r, int variant);
// Draws decorations in the head frame (forward is -y); `over` false is under the head, true on top.
using HeadFn = void (*)(cairo_t* cr, const SkinLook& look, double r, bool over);
// Draws what sticks out of a body disc (spikes, feet), under the disc.
using RimFn = void (*)(cairo_t* cr, const SkinLook& look, double r, int variant);

struct SkinLook {
    std::string_view id;
    Rgba base;
    Rgba second;
    Rgba accent;
    PatternFn pattern = nullptr;
    HeadFn head = nullptr;
    RimFn rim = nullptr;
    EyeStyle eyes = EyeStyle::Round;
    HeadShape shape = HeadShape::Oval;
    Rgba headBase{0, 0, 0, 0};  // alpha 0: the head uses `base`
};

// All 30 looks in catalogue order.
std::span<const SkinLook> SkinLooks();

}  // namespace sa::baker
