#pragma once
// Text labels and text inputs. An authored label may use markup (<b>, <i>, <color=...>, <size=...>);
// anything another player wrote (names, chat) goes in with Text::SetPlainText and is never read as
// markup. Text inputs keep what was typed literally, cut to their character limit.
#include "engine/ui/InputField.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
