/*
 * Keeps the fill fraction in 0..1; NaN becomes 0, since std::clamp would let it through.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace sa {

void Image::SetFillAmount(const float amount) {
    _fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace sa
