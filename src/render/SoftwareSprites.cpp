/*
 * Draws scaled, turned and mirrored sprites on the CPU by building each variant once and blending
 * the stored result. SoftwareSpriteCache::Get snaps the angle to a step and, on a miss, calls
 * TransformSprite, which resamples the source and ends with MeasureBitmap. BlendBitmap then relies
 * on the row spans and opaque flag measured there to choose between copying, blending and tinting.
 * Pixels are 32-bit with alpha in the top byte, and bitmaps hold colour already multiplied by
 * alpha. EndFrame advances the clock by which old entries are dropped.
 */
#include "render/SoftwareSprites.h"

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sa::render {

namespace {

// 96 MiB of pixel data; EndFrame starts dropping entries above this.
constexpr std::size_t kBudgetBytes = 96u << 20;

// Adding 127 before dividing by 255 rounds to nearest: half-clear red 0x80FF0000 becomes
// 0x80800000. No colour channel ends up above its alpha, which Over depends on.
std::uint32_t Premultiply(const std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    const std::uint32_t r = (((argb >> 16) & 255u) * a + 127u) / 255u;
    const std::uint32_t g = (((argb >> 8) & 255u) * a + 127u) / 255u;
    const std::uint32_t b = ((argb & 255u) * a + 127u) / 255u;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Bilinear sample of premultiplied texels, clamped to the rectangle's edge (tiles must not fade at
// their borders; the picture's outline is smoothed by coverage instead), scaled by `coverage`.
std::uint32_t Sample(const std::vector<std::uint32_t>& texels, const int w, const int h, const float u, const float v,
                     const float coverage) {
    // Texel centres sit at halves, so u = 0.5 reads texel 0 alone, while u = 1.0 mixes texels 0
    // and 1 equally.
    const float fx = u - 0.5f;
    const float fy = v - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    const auto at = [&](const int x, const int y) -> std::uint32_t {
        const auto cx = static_cast<std::size_t>(std::clamp(x, 0, w - 1));
        const auto cy = static_cast<std::size_t>(std::clamp(y, 0, h - 1));
        return texels[cy * static_cast<std::size_t>(w) + cx];
    };
    const std::uint32_t c00 = at(x0, y0), c10 = at(x0 + 1, y0), c01 = at(x0, y0 + 1), c11 = at(x0 + 1, y0 + 1);
    std::uint32_t out = 0;
    // Alpha is blended and scaled by coverage just like the colours, which keeps the result
    // premultiplied.
    for (int shift = 0; shift < 32; shift += 8) {
        const auto ch = [shift](const std::uint32_t c) { return static_cast<float>((c >> shift) & 255u); };
        const float top = ch(c00) + (ch(c10) - ch(c00)) * tx;
        const float bottom = ch(c01) + (ch(c11) - ch(c01)) * tx;
        const auto value = static_cast<std::uint32_t>((top + (bottom - top) * ty) * coverage + 0.5f);
        out |= std::min(value, 255u) << shift;
    }
    return out;
}

// dst = src + dst * (255 - src.a) / 255 on all four channels, two at a time.
inline std::uint32_t Over(const std::uint32_t src, const std::uint32_t dst) {
    // Each channel gets a 16-bit lane, and 255 * 255 + 128 = 65153 still fits, so no lane spills
    // into its neighbour. Adding 128 and then folding in the value shifted by 8 divides by 255
    // with rounding. For example, 0x80800000 over opaque white keeps 127 of each channel and gives
    // 0xFFFF7F7F.
    const std::uint32_t inv = 255u - (src >> 24);
    std::uint32_t rb = (dst & 0x00FF00FFu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    // A plain add is enough because a premultiplied channel is at most its alpha and the kept part
    // at most 255 minus that alpha. Straight-alpha input would carry into the next channel.
    return src + (rb | ag);
}

// Source-over of a run of premultiplied pixels, four at a time where the CPU allows; groups that
// are wholly opaque are copied and wholly clear ones skipped.
void OverRun(const std::uint32_t* src, std::uint32_t* dst, int n) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i k128 = _mm_set1_epi16(128);
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const auto blend = [&](const __m128i s16, const __m128i d16) {
        // Copies each pixel's alpha, the last of its four lanes, into all four so that every
        // channel is scaled by the same factor.
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
        const __m128i x = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(k255, a)), k128);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    for (; n >= 4; n -= 4, src += 4, dst += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i alpha = _mm_and_si128(s, alphaBits);
        // The mask is 0xFFFF only when all four alphas are 255; one softer pixel sends the whole
        // group to the blend.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaBits)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), s);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
        // Bytes are widened to 16 bits for the multiply, two pixels in each half, and packed back
        // below.
        const __m128i lo = blend(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = blend(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_adds_epu8(s, _mm_packus_epi16(lo, hi)));
    }
#endif
    // Finishes the last one to three pixels after the SSE2 loop, or the whole run where SSE2 is
    // absent.
    for (int i = 0; i < n; ++i) {
        const std::uint32_t a = src[i] >> 24;
        if (a == 255) {
            dst[i] = src[i];
        } else if (a != 0) {
            dst[i] = Over(src[i], dst[i]);
        }
    }
}

// Multiplies a premultiplied pixel by a tint (colour and alpha).
inline std::uint32_t TintPixel(const std::uint32_t c, const std::uint32_t tr, const std::uint32_t tg,
                               const std::uint32_t tb, const std::uint32_t ta) {
    const auto mul = [](const std::uint32_t v, const std::uint32_t k) { return (v * k + 127u) / 255u; };
    // Colours are multiplied by the tint's colour and then by its alpha, so the result stays
    // premultiplied. Opaque white with a red tint of alpha 128 gives 0x80800000.
    const std::uint32_t a = mul(c >> 24, ta);
    const std::uint32_t r = mul(mul((c >> 16) & 255u, tr), ta);
    const std::uint32_t g = mul(mul((c >> 8) & 255u, tg), ta);
    const std::uint32_t b = mul(mul(c & 255u, tb), ta);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

// Works backwards from output pixels to source texels, so a turned picture has no holes. The
// source must hold 32-bit straight-alpha pixels and contain the given rectangle, as neither is
// checked. A null source or a size of zero or less returns an empty bitmap.
Bitmap TransformSprite(const SDL_Surface* const src, const int sx, const int sy, const int sw, const int sh,
                       const int outW, const int outH, const float angleDegrees, const float pivotX, const float pivotY,
                       const bool flipX, const bool flipY) {
    Bitmap out;
    if (src == nullptr || sw <= 0 || sh <= 0 || outW <= 0 || outH <= 0) return out;
    // Premultiplying before sampling stops the colour of fully clear texels from bleeding into the
    // edges.
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh));
    for (int y = 0; y < sh; ++y) {
        // Rows are stepped by pitch in bytes, since a surface may pad its rows beyond the width.
        const auto* const row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(src->pixels) +
                                                                       static_cast<std::ptrdiff_t>(sy + y) * src->pitch);
        for (int x = 0; x < sw; ++x) texels[static_cast<std::size_t>(y * sw + x)] = Premultiply(row[sx + x]);
    }

    const float rad = angleDegrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(rad);
    const float s = std::sin(rad);
    // The pivot on a whole pixel: an unturned picture then lands exactly on the pixel grid, with no
    // half-covered row or column at its edges (which shows as a seam between neighbouring tiles).
    const float px = std::round(pivotX * static_cast<float>(outW));
    const float py = std::round(pivotY * static_cast<float>(outH));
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
    // A 100x50 picture turned 90 degrees about its centre spans -25 to 25 across and -50 to 50
    // down, so the bitmap is 50x100 with its anchor at (25, 50).
    const int left = static_cast<int>(std::floor(minX + kSlack));
    const int top = static_cast<int>(std::floor(minY + kSlack));
    out.w = static_cast<int>(std::ceil(maxX - kSlack)) - left;
    out.h = static_cast<int>(std::ceil(maxY - kSlack)) - top;
    // The anchor is the pivot's place inside the bitmap; BlendBitmap subtracts it to find the
    // top-left corner.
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
            // The inverse of a rotation is its transpose, hence the swapped signs on s compared
            // with the corner loop.
            const float ux = dx * c + dy * s + px;
            const float uy = -dx * s + dy * c + py;
            // How much of this pixel the picture covers, for a smooth outline when turned.
            const float cover = std::clamp(ux + 0.5f, 0.0f, 1.0f) * std::clamp(static_cast<float>(outW) - ux + 0.5f, 0.0f, 1.0f) *
                                std::clamp(uy + 0.5f, 0.0f, 1.0f) * std::clamp(static_cast<float>(outH) - uy + 0.5f, 0.0f, 1.0f);
            // Unturned, the first column's centre is at 0.5 and gets full cover, while a centre at
            // -0.5 gets none. Skipped pixels stay fully clear.
            if (cover <= 0.0f) continue;
            // A mirrored sprite reads its source from the far edge.
            const float sxp = flipX ? static_cast<float>(outW) - ux : ux;
            const float syp = flipY ? static_cast<float>(outH) - uy : uy;
            out.pixels[static_cast<std::size_t>(y * out.w + x)] = Sample(texels, sw, sh, sxp * scaleX, syp * scaleY, cover);
        }
    }
    MeasureBitmap(out);
    return out;
}

// Records for each row the half-open range from the first to the last pixel that is not clear.
// Alphas 0, 0, 9, 0, 255, 0 give {2, 5}, so gaps inside a span remain. It must run again if the
// pixels change, or BlendBitmap will skip or copy the wrong ones.
void MeasureBitmap(Bitmap& bitmap) {
    bitmap.spans.assign(static_cast<std::size_t>(bitmap.h), {0, 0});
    bitmap.opaque = !bitmap.pixels.empty();
    for (int y = 0; y < bitmap.h; ++y) {
        const std::uint32_t* const row = bitmap.pixels.data() + static_cast<std::ptrdiff_t>(y) * bitmap.w;
        // These starting values make a wholly clear row fail the test below and keep its empty {0,
        // 0} span.
        int first = bitmap.w;
        int last = -1;
        for (int x = 0; x < bitmap.w; ++x) {
            const std::uint32_t a = row[x] >> 24;
            if (a != 255) bitmap.opaque = false;
            if (a != 0) {
                first = std::min(first, x);
                last = x;
            }
        }
        if (last >= first) bitmap.spans[static_cast<std::size_t>(y)] = {first, last + 1};
    }
}

// Places the bitmap so that its pivot falls on (x, y), within both the clip and the target. The
// target needs the same 32-bit layout as the bitmap, and the bitmap must have been measured.
void BlendBitmap(SDL_Surface* const target, const Bitmap& bitmap, const int x, const int y, const Color tint,
                 const RectF& clip) {
    if (target == nullptr || bitmap.pixels.empty() || tint.a == 0) return;
    const int x0 = x - static_cast<int>(bitmap.anchorX);
    const int y0 = y - static_cast<int>(bitmap.anchorY);
    // Clip edges are widened to whole pixels: x 10.4 with width 5 covers columns 10 to 15.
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
        // Offsetting by x0 lets the same target column index both src and dst.
        const std::uint32_t* const src = bitmap.pixels.data() + static_cast<std::ptrdiff_t>(yy - y0) * bitmap.w - x0;
        const auto& [spanFrom, spanTo] = bitmap.spans[static_cast<std::size_t>(yy - y0)];
        const int runFrom = std::max(fromX, x0 + spanFrom);
        const int runTo = std::min(toX, x0 + spanTo);
        if (runFrom >= runTo) continue;
        // A straight copy is right only when no pixel needs blending; the opaque flag covers the
        // entire bitmap, not just this row.
        if (plain && bitmap.opaque) {
            std::copy(src + runFrom, src + runTo, dst + runFrom);
        } else if (plain) {
            OverRun(src + runFrom, dst + runFrom, runTo - runFrom);
        } else {
            for (int xx = runFrom; xx < runTo; ++xx) {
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
    for (const int v : {k.sx, k.sy, k.sw, k.sh, k.outW, k.outH, k.step, k.flipX ? 1 : 0, k.flipY ? 2 : 0}) {
        // Going through 32 bits keeps a negative coordinate from filling the upper half of the
        // mixed value with ones.
        mix(static_cast<std::uint32_t>(v));
    }
    return static_cast<std::size_t>(h);
}

// Returns a stored bitmap, building it on first use. The reference lasts until Forget or EndFrame
// erases the entry; adding other entries does not move it, because each is allocated separately.
const Bitmap& SoftwareSpriteCache::Get(const SDL_Surface* const src, const int sx, const int sy, const int sw,
                                       const int sh, const int outW, const int outH, float angleDegrees,
                                       const float pivotX, const float pivotY, const bool flipX, const bool flipY) {
    // fmod keeps the sign, so -90 stays -90 here and becomes 270 on the next line.
    angleDegrees = std::fmod(angleDegrees, 360.0f);
    if (angleDegrees < 0) angleDegrees += 360.0f;
    // An angle just under 360 can round up to kAngleSteps itself, and the modulo brings it back to
    // step 0.
    const int step = static_cast<int>(std::lround(angleDegrees / 360.0f * kAngleSteps)) % kAngleSteps;
    // One entry per source rectangle, size and turn. Pivots belong to a sprite, so its rectangle implies them.
    auto& slot = _entries[Key{src, sx, sy, sw, sh, outW, outH, step, flipX, flipY}];
    if (!slot) {
        slot = std::make_unique<Entry>();
        // Built from the snapped angle rather than the requested one, so the stored picture does
        // not depend on which nearby angle came first.
        slot->bitmap = TransformSprite(src, sx, sy, sw, sh, outW, outH, static_cast<float>(step) * 360.0f / kAngleSteps,
                                       pivotX, pivotY, flipX, flipY);
        // Four bytes per pixel; the same sum is subtracted wherever an entry is erased, and both
        // must change together or the total drifts.
        _bytes += slot->bitmap.pixels.size() * 4u;
    }
    slot->lastUsed = _frame;
    return slot->bitmap;
}

// Entries are keyed by the surface's address, not its contents. Call this when a surface is freed
// or its pixels change, or a later Get with the same address and sizes returns the old picture.
void SoftwareSpriteCache::Forget(const void* const src) {
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->first.src == src) {
            _bytes -= it->second->bitmap.pixels.size() * 4u;
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

// Call once per frame after drawing, since it may erase bitmaps that Get has handed out.
void SoftwareSpriteCache::EndFrame() {
    ++_frame;
    if (_bytes <= kBudgetBytes) return;
    // Drop the oldest until well under the budget, so this runs rarely.
    std::vector<std::pair<std::uint64_t, Key>> ages;
    ages.reserve(_entries.size());
    // Keys are copied out so that erasing from the map cannot upset the walk over the sorted list.
    for (const auto& [key, e] : _entries) ages.emplace_back(e->lastUsed, key);
    std::sort(ages.begin(), ages.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [used, key] : ages) {
        // Stops at three quarters of the budget, 72 MiB. Because _frame has already advanced, an
        // entry used in the frame just ended has used + 1 equal to _frame and is kept, even if the
        // total stays over budget. The list is sorted by age, so everything after it is at least
        // as recent.
        if (_bytes <= kBudgetBytes * 3 / 4 || used + 1 >= _frame) break;
        const auto it = _entries.find(key);
        _bytes -= it->second->bitmap.pixels.size() * 4u;
        _entries.erase(it);
    }
}

}  // namespace sa::render
