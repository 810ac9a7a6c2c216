#pragma once
// A text label. Authored labels may carry markup (bold, colour, size); text that came from another
// player is set with SetPlainText and is shown exactly as typed, never read as markup.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace sa {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
public:
    std::string font;         // empty: the game's default font
    float fontSize = 32.0f;   // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;     // the authored label understands markup
    bool wrap = true;
    bool bestFit = false;     // shrink to fit the rect

    Text() { raycastTarget = false; }

    const std::string& text() const { return _text; }
    // Authored or game text: markup is honoured when richText is set.
    void SetText(std::string text);
    // Another player's text (names, chat): always literal.
    void SetPlainText(std::string text);
    // True while the current text is literal (set plain, or the label is not rich).
    bool IsPlain() const { return _plain || !richText; }

    // The styled runs render draws: one literal run when plain.
    std::vector<TextRun> Runs() const;
    // The characters a reader sees.
    std::string VisibleText() const;

private:
    std::string _text;
    bool _plain = false;
};

}  // namespace sa
