/*
 * Looks the element up afresh on each call, so no pointer is cached.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/RectTransform.h"
#include "platform/engine_gameobject.h"

namespace sa {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

}  // namespace sa
