#pragma once
// A one-line text input. The typed text is another player's (or this player's) own words: it is kept
// literal, cut to the character limit, and shown through its label as plain text.
#include <cstddef>
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"
#include "platform/engine_object.h"

namespace sa {

class Text;

class InputField : public Selectable {
public:
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;
    int characterLimit = 0;        // 0: no limit; counted in characters (UTF-8 code points)
    Ref<Text> textComponent;       // the label that shows the text
    Ref<Text> placeholder;         // shown while the text is empty

    const std::string& text() const { return _text; }
    // Sets the text (cut to the limit) and raises onValueChanged when it changed.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    // What typing does: sets the text, then ends the edit (raises onEndEdit). False when unusable.
    bool Type(std::string text);

    bool isFocused() const { return _focused; }
    void ActivateInputField() { _focused = true; }
    void DeactivateInputField();

private:
    std::string Limit(std::string text) const;
    void Show();

    std::string _text;
    bool _focused = false;
};

}  // namespace sa
