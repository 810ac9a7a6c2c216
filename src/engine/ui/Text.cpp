/*
 * Keeps a label's string beside a literal flag that decides whether markup is parsed or shown as
 * typed.
 */
#include "engine/ui/Text.h"

namespace sa {

void Text::SetText(std::string text) {
    _text = std::move(text);
    // Undoes an earlier SetPlainText, so markup counts again where richText allows it.
    _plain = false;
}

void Text::SetPlainText(std::string text) {
    _text = std::move(text);
    _plain = true;
}

std::vector<TextRun> Text::Runs() const {
    if (IsPlain()) {
        if (_text.empty()) return {};
        return {TextRun{_text}};
    }
    return rich_text::Parse(_text);
}

std::string Text::VisibleText() const { return IsPlain() ? _text : rich_text::Strip(_text); }

}  // namespace sa
