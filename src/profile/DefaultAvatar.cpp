/*
 * Computes a round avatar picture from a few simple shapes. Draw tests a grid of sample points in
 * each pixel: the share inside the disc becomes the alpha, and the share of those inside the
 * figure sets the mix of figure and background colour. Register hands Draw over as a function
 * under the picture's name and does not call it itself.
 */
#include "profile/DefaultAvatar.h"

#include <algorithm>
#include <cmath>

namespace sa {

namespace {

struct Rgb {
    float r, g, b;
};

constexpr Rgb kDiscTop{0.30f, 0.80f, 0.92f};     // sky blue
constexpr Rgb kDiscBottom{0.16f, 0.55f, 0.85f};  // deeper blue
constexpr Rgb kFigure{0.98f, 0.97f, 0.93f};      // warm white
constexpr int kSamples = 4;                       // per side, for soft edges

bool InCircle(float x, float y, float cx, float cy, float r) {
    const float dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

// Everything in units of the picture side: disc, head and shoulders.
bool InDisc(float x, float y) { return InCircle(x, y, 0.5f, 0.5f, 0.48f); }
// The head ends at y = 0.55 and the shoulders begin at 0.66, so the disc shows between them.
bool InFigure(float x, float y) {
    const bool head = InCircle(x, y, 0.5f, 0.38f, 0.17f);
    const float sx = (x - 0.5f) / 0.30f, sy = (y - 0.92f) / 0.26f;  // an ellipse rising from below
    const bool shoulders = sx * sx + sy * sy <= 1.0f;
    return head || shoulders;
}

// Clamping first keeps a value outside 0..1 from wrapping in the byte; 0.5 gives 127.5, which
// rounds to 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::shared_ptr<Texture2D> DefaultAvatar::Draw() {
    auto picture = std::make_shared<Texture2D>(kSize, kSize);
    // The distance between samples, 1 / (130 * 4) of the side. The 0.5 added below puts each
    // sample in the middle of its cell.
    const float step = 1.0f / (static_cast<float>(kSize) * kSamples);
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            int disc = 0, figure = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float x = (static_cast<float>(px * kSamples + sx) + 0.5f) * step;
                    const float y = (static_cast<float>(py * kSamples + sy) + 0.5f) * step;
                    // Figure points count only inside the disc, which trims the shoulders at the
                    // rim and keeps figure from exceeding disc.
                    if (!InDisc(x, y)) continue;
                    ++disc;
                    if (InFigure(x, y)) ++figure;
                }
            }
            // Also prevents a division by zero where the figure share is computed.
            if (disc == 0) continue;
            const float t = static_cast<float>(py) / static_cast<float>(kSize - 1);
            const Rgb back{kDiscTop.r + (kDiscBottom.r - kDiscTop.r) * t, kDiscTop.g + (kDiscBottom.g - kDiscTop.g) * t,
                           kDiscTop.b + (kDiscBottom.b - kDiscTop.b) * t};
            const float f = static_cast<float>(figure) / static_cast<float>(disc);  // figure share of the covered part
            // Colour comes from the covered samples alone and coverage goes into alpha, so the rim
            // fades without darkening. With 8 of 16 samples in the disc and 2 of those in the
            // figure, f is 0.25 and alpha is 128.
            picture->SetPixel(px, py,
                              {ToByte(back.r + (kFigure.r - back.r) * f), ToByte(back.g + (kFigure.g - back.g) * f),
                               ToByte(back.b + (kFigure.b - back.b) * f),
                               ToByte(static_cast<float>(disc) / (kSamples * kSamples))});
        }
    }
    return picture;
}

void DefaultAvatar::Register() {
    if (!ImageResources::Has(kResourceName)) ImageResources::Register(kResourceName, &DefaultAvatar::Draw);
}

}  // namespace sa
