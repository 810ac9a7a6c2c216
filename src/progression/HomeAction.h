#pragma once
// What a menu offers the panels it hosts: the way back to its home screen. The wheel's offer panel
// goes home through it without knowing the menu's class.

namespace sa {

class HomeAction {
public:
    virtual ~HomeAction() = default;
    virtual void HomeButton() = 0;
};

}  // namespace sa
