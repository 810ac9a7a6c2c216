/*
 * Holds the field's text and keeps its label and placeholder in step with it. Each way of setting
 * the text cuts it to the limit first, then refreshes the display, and only then are listeners
 * told.
 */
#include "engine/ui/InputField.h"

#include "engine/ui/Text.h"
#include "platform/engine_gameobject.h"

namespace sa {
namespace {

// Byte length of the first `limit` UTF-8 code points of `text`.
std::size_t PrefixBytes(const std::string& text, const std::size_t limit) {
    std::size_t points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) {  // a lead byte starts a new code point
            // Cuts before a lead byte, so no character is split: "aéb" with limit 2 gives 3 bytes.
            if (points == limit) return i;
            ++points;
        }
    }
    return text.size();
}

}  // namespace

std::string InputField::Limit(std::string text) const {
    if (characterLimit > 0) text.resize(PrefixBytes(text, static_cast<std::size_t>(characterLimit)));
    return text;
}

void InputField::Show() {
    if (Text* label = textComponent.get()) label->SetPlainText(_text);
    if (Text* hint = placeholder.get()) hint->gameObject().SetActive(_text.empty());
}

void InputField::SetText(std::string text) {
    text = Limit(std::move(text));
    if (text == _text) return;
    _text = std::move(text);
    Show();
    onValueChanged.Invoke(_text);
}

void InputField::SetTextWithoutNotify(std::string text) {
    _text = Limit(std::move(text));
    Show();
}

bool InputField::Type(std::string text) {
    if (!IsUsable()) return false;
    // Focus must be set first, because DeactivateInputField returns without raising onEndEdit when
    // the field is not focused.
    _focused = true;
    SetText(std::move(text));
    DeactivateInputField();
    return true;
}

void InputField::DeactivateInputField() {
    if (!_focused) return;
    _focused = false;
    onEndEdit.Invoke(_text);
}

}  // namespace sa
