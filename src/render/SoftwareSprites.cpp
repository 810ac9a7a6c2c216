#include "render/SoftwareSprites.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sa::render {

namespace {

constexpr std::size_t kBudgetBytes = 48u << 20;

std::uint32_t Premultiply(const std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    const std::uint32_t r = (((argb >> 16) & 255u) * a + 127u) / 255u;
    const std::uint32_t g = (((argb >> 8) & 255u) * a + 127u) / 255u;
    const std::uint32_t b = ((argb & 255u) * a + 127u) / 255u;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Bilinear sample of premultiplied texels; outside the rectangle counts as transparent, so edges fade.
std::uint32_t Sample(const std::vector<std::uint32_t>& texels, const int w, const int h, const float u, const float v) {
    const float fx = u - 0.5f;
    const float fy = v - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    const auto at = [&](const int x, const int y) -> std::uint32_t {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return texels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    };
    const std::uint32_t c00 = at(x0, y0), c10 = at(x0 + 1, y0), c01 = at(x0, y0 + 1), c11 = at(x0 + 1, y0 + 1);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto ch = [shift](const std::uint32_t c) { return static_cast<float>((c >> shift) & 255u); };
        const float top = ch(c00) + (ch(c10) - ch(c00)) * tx;
        const float bottom = ch(c01) + (ch(c11) - ch(c01)) * tx;
        const auto value = static_cast<std::uint32_t>(std::lround(top + (bottom - top) * ty));
        out |= std::min(value, 255u) << shift;
    }
    return out;
}

// dst = src + dst * (255 - src.a) / 255 on all four channels, two at a time.
inline std::uint32_t Over(const std::uint32_t src, const std::uint32_t dst) {
    const std::uint32_t inv = 255u - (src >> 24);
    std::uint32_t rb = (dst & 0x00FF00FFu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return src + (rb | ag);
}

// Multiplies a premultiplied pixel by a tint (colour and alpha).
inline std::uint32_t TintPixel(const std::uint32_t c, const std::uint32_t tr, const std::uint32_t tg,
                               const std::uint32_t tb, const std::uint32_t ta) {
    const auto mul = [](const std::uint32_t v, const std::uint32_t k) { return (v * k + 127u) / 255u; };
    const std::uint32_t a = mul(c >> 24, ta);
    const std::uint32_t r = mul(mul((c >> 16) & 255u, tr), ta);
    const std::uint32_t g = mul(mul((c >> 8) & 255u, tg), ta);
    const std::uint32_t b = mul(mul(c & 255u, tb), ta);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

Bitmap TransformSprite(const SDL_Surface* const src, const int sx, const int sy, const int sw, const int sh,
                       const int outW, const int outH, const float angleDegrees, const float pivotX, const float pivotY) {
    Bitmap out;
    if (src == nullptr || sw <= 0 || sh <= 0 || outW <= 0 || outH <= 0) return out;
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh));
    for (int y = 0; y < sh; ++y) {
        const auto* const row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(src->pixels) +
                                                                       static_cast<std::ptrdiff_t>(sy + y) * src->pitch);
        for (int x = 0; x < sw; ++x) texels[static_cast<std::size_t>(y * sw + x)] = Premultiply(row[sx + x]);
    }

    const float rad = angleDegrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(rad);
    const float s = std::sin(rad);
    const float px = pivotX * static_cast<float>(outW);
    const float py = pivotY * static_cast<float>(outH);
    // Corners of the scaled picture about its pivot, turned clockwise on screen (y down).
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const auto& [cx, cy] : {std::pair{0.0f, 0.0f}, {static_cast<float>(outW), 0.0f},
                                 {0.0f, static_cast<float>(outH)}, {static_cast<float>(outW), static_cast<float>(outH)}}) {
        const float dx = cx - px;
        const float dy = cy - py;
        const float rx = dx * c - dy * s;
        const float ry = dx * s + dy * c;
        minX = std::min(minX, rx);
        maxX = std::max(maxX, rx);
        minY = std::min(minY, ry);
        maxY = std::max(maxY, ry);
    }
    // A little slack so rounding in sin/cos of right angles does not add a blank row or column.
    constexpr float kSlack = 1e-3f;
    const int left = static_cast<int>(std::floor(minX + kSlack));
    const int top = static_cast<int>(std::floor(minY + kSlack));
    out.w = static_cast<int>(std::ceil(maxX - kSlack)) - left;
    out.h = static_cast<int>(std::ceil(maxY - kSlack)) - top;
    out.anchorX = static_cast<float>(-left);
    out.anchorY = static_cast<float>(-top);
    out.pixels.assign(static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h), 0u);
    const float scaleX = static_cast<float>(sw) / static_cast<float>(outW);
    const float scaleY = static_cast<float>(sh) / static_cast<float>(outH);
    for (int y = 0; y < out.h; ++y) {
        for (int x = 0; x < out.w; ++x) {
            // Back from the output pixel's centre to the unturned picture, then to the source.
            const float dx = static_cast<float>(x + left) + 0.5f;
            const float dy = static_cast<float>(y + top) + 0.5f;
            const float ux = dx * c + dy * s + px;
            const float uy = -dx * s + dy * c + py;
            if (ux < -1.0f || uy < -1.0f || ux > static_cast<float>(outW) + 1.0f || uy > static_cast<float>(outH) + 1.0f) continue;
            out.pixels[static_cast<std::size_t>(y * out.w + x)] = Sample(texels, sw, sh, ux * scaleX, uy * scaleY);
        }
    }
    return out;
}

void BlendBitmap(SDL_Surface* const target, const Bitmap& bitmap, const int x, const int y, const Color tint,
                 const RectF& clip) {
    if (target == nullptr || bitmap.pixels.empty() || tint.a == 0) return;
    const int x0 = x - static_cast<int>(bitmap.anchorX);
    const int y0 = y - static_cast<int>(bitmap.anchorY);
    const int clipL = std::max(0, static_cast<int>(std::floor(clip.x)));
    const int clipT = std::max(0, static_cast<int>(std::floor(clip.y)));
    const int clipR = std::min(target->w, static_cast<int>(std::ceil(clip.x + clip.w)));
    const int clipB = std::min(target->h, static_cast<int>(std::ceil(clip.y + clip.h)));
    const int fromX = std::max(x0, clipL);
    const int toX = std::min(x0 + bitmap.w, clipR);
    const int fromY = std::max(y0, clipT);
    const int toY = std::min(y0 + bitmap.h, clipB);
    if (fromX >= toX || fromY >= toY) return;
    const bool plain = tint == Color{255, 255, 255, 255};
    for (int yy = fromY; yy < toY; ++yy) {
        auto* const dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target->pixels) +
                                                          static_cast<std::ptrdiff_t>(yy) * target->pitch);
        const std::uint32_t* const src = bitmap.pixels.data() + static_cast<std::ptrdiff_t>(yy - y0) * bitmap.w - x0;
        if (plain) {
            for (int xx = fromX; xx < toX; ++xx) {
                const std::uint32_t s = src[xx];
                const std::uint32_t a = s >> 24;
                if (a == 255) {
                    dst[xx] = s;
                } else if (a != 0) {
                    dst[xx] = Over(s, dst[xx]);
                }
            }
        } else {
            for (int xx = fromX; xx < toX; ++xx) {
                const std::uint32_t s = src[xx];
                if ((s >> 24) == 0) continue;
                dst[xx] = Over(TintPixel(s, tint.r, tint.g, tint.b, tint.a), dst[xx]);
            }
        }
    }
}

std::size_t SoftwareSpriteCache::KeyHash::operator()(const Key& k) const {
    std::uint64_t h = 0xCBF29CE484222325ull;
    const auto mix = [&h](const std::uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
    mix(reinterpret_cast<std::uintptr_t>(k.src));
    for (const int v : {k.sx, k.sy, k.sw, k.sh, k.outW, k.outH, k.step}) mix(static_cast<std::uint32_t>(v));
    return static_cast<std::size_t>(h);
}

const Bitmap& SoftwareSpriteCache::Get(const SDL_Surface* const src, const int sx, const int sy, const int sw,
                                       const int sh, const int outW, const int outH, float angleDegrees,
                                       const float pivotX, const float pivotY) {
    angleDegrees = std::fmod(angleDegrees, 360.0f);
    if (angleDegrees < 0) angleDegrees += 360.0f;
    const int step = static_cast<int>(std::lround(angleDegrees / 360.0f * kAngleSteps)) % kAngleSteps;
    // One entry per source rectangle, size and turn. Pivots belong to a sprite, so its rectangle implies them.
    auto& slot = _entries[Key{src, sx, sy, sw, sh, outW, outH, step}];
    if (!slot) {
        slot = std::make_unique<Entry>();
        slot->bitmap = TransformSprite(src, sx, sy, sw, sh, outW, outH, static_cast<float>(step) * 360.0f / kAngleSteps,
                                       pivotX, pivotY);
        _bytes += slot->bitmap.pixels.size() * 4u;
    }
    slot->lastUsed = _frame;
    return slot->bitmap;
}

void SoftwareSpriteCache::EndFrame() {
    ++_frame;
    if (_bytes <= kBudgetBytes) return;
    // Drop the oldest until well under the budget, so this runs rarely.
    std::vector<std::pair<std::uint64_t, Key>> ages;
    ages.reserve(_entries.size());
    for (const auto& [key, e] : _entries) ages.emplace_back(e->lastUsed, key);
    std::sort(ages.begin(), ages.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [used, key] : ages) {
        if (_bytes <= kBudgetBytes * 3 / 4 || used + 1 >= _frame) break;
        const auto it = _entries.find(key);
        _bytes -= it->second->bitmap.pixels.size() * 4u;
        _entries.erase(it);
    }
}

}  // namespace sa::render
