#pragma once
// The UI model the game builds and render draws: canvases and rect transforms (anchors, pivot,
// anchored position, size), images (sprite, colour, fill amount), buttons with click listeners and a
// usable flag, toggles, scroll lists and scroll bars, canvas groups, and the queries that say what a
// player sees and presses. Labels and text inputs are in platform/richtext.h.
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/ListLayout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/ShapeLayout.h"
#include "engine/ui/UiDriverCommands.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiPointer.h"
#include "engine/ui/UiQuery.h"
#include "engine/ui/UiRect.h"
#include "platform/richtext.h"
