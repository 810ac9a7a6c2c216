#pragma once
// The menu's snake strip: snaps to the card nearest the scrollbar once the player lets go, enlarges
// that card and names it in posBtn (which picks the animated preview).
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace sa {

class CustomMenu : public Component {
public:
    Ref<GameObject> ScrollBar;
    float ScrollPos = 0.0f;
    std::vector<float> Pos;
    int posBtn = 0;

    void Update() override;
    void Next();
    void Previous();

private:
    Scrollbar* Bar() const;
};

// The unlock panel's strip: moves while an arrow is held (0.001 of the strip per frame).
class CustomMenuAch : public Component {
public:
    Ref<GameObject> ScrollBar;
    bool rightMove = false;
    bool leftMove = false;

    Task Start() override;
    void Update() override;
    void Next() { rightMove = true; }
    void Previous() { leftMove = true; }
    void deafult() { rightMove = leftMove = false; }
};

// A card's info control: shows the card's text in the shared info panel.
class SnakeInfoText : public Component {
public:
    std::string snakeInfoText;
    Ref<GameObject> snakeInfoPanel;
    Ref<Text> infoText;

    void showText();
    void closeInfo();

private:
    Task ShowNextFrame();
};

}  // namespace sa

namespace sa {

// Turns a control's pressed state into press and release events (the unlock strip's arrows move
// while held). A click too quick for any frame to see it held still counts as a press and a release.
class HoldButton : public Component {
public:
    std::function<void()> onDown;
    std::function<void()> onUp;

    void Awake() override;
    void Update() override;

private:
    bool _wasPressed = false;
    bool _clicked = false;
};

}  // namespace sa
