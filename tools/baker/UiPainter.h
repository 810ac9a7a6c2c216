#pragma once
// Draws the chunky menu and HUD kit: panels and buttons (nine-slice), icons, bars, the spin wheel,
// the progress road, the runner track, chat, ranking rows, the avatar, the logo, joystick and boost.
#include "Fonts.h"
#include "Sprite.h"

#include <array>
#include <vector>

namespace sa::baker {

// One wheel sector: its centre, in degrees clockwise from the top of the picture, and its prize.
struct WheelSector {
    int angle;
    int coins;
};

class UiPainter {
public:
    explicit UiPainter(const Fonts& fonts) : _fonts(fonts) {}

    // The pointer sits at the top. Turning the wheel counter-clockwise by a stop angle brings the
    // sector centred at that angle (clockwise from the top in the picture) under the pointer.
    static const std::array<WheelSector, 8>& WheelSectors();

    std::vector<Sprite> Paint() const;

private:
    void Panels(std::vector<Sprite>& out) const;
    void Icons(std::vector<Sprite>& out) const;
    void Bars(std::vector<Sprite>& out) const;
    void Wheel(std::vector<Sprite>& out) const;
    void Road(std::vector<Sprite>& out) const;
    void Runner(std::vector<Sprite>& out) const;
    void Social(std::vector<Sprite>& out) const;
    void Controls(std::vector<Sprite>& out) const;
    void Logo(std::vector<Sprite>& out) const;

    const Fonts& _fonts;
};

}  // namespace sa::baker
