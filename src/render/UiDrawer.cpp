#include "render/UiDrawer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <cctype>
#include <string>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiQuery.h"
#include "platform/engine_gameobject.h"
#include "render/Painter.h"
#include "render/SceneCollector.h"
#include "render/TextCache.h"

namespace sa::render {

namespace {

// The model's picture class shares its name with the render picture (render::Image).
using UiImage = sa::Image;
using UiText = sa::Text;

// The model's rectangles have their origin at the bottom-left; the painter's at the top-left.
RectF ToScreen(const UiRect& r, const float screenHeight) { return {r.x, screenHeight - (r.y + r.height), r.width, r.height}; }

Color Tinted(const Rgba& c, const float alpha) { return ToColor(c.r, c.g, c.b, c.a * alpha); }

// The look of a control's own graphic for the pointer: a tint, as the usual colour-tint transition.
float StateShade(const Selectable& s) {
    switch (s.state()) {
        case Selectable::State::Highlighted: return 0.96f;
        case Selectable::State::Pressed: return 0.78f;
        case Selectable::State::Disabled: return 0.78f;
        case Selectable::State::Normal: break;
    }
    return 1.0f;
}

// Baked buttons come as ".../normal", ".../hover" and ".../pressed"; a control swaps between them.
std::string StateSprite(const std::string& name, const Selectable& s, const Painter& painter) {
    constexpr std::string_view kNormal = "/normal";
    if (name.size() <= kNormal.size() || name.compare(name.size() - kNormal.size(), kNormal.size(), kNormal) != 0) return name;
    const char* suffix = nullptr;
    if (s.state() == Selectable::State::Highlighted) suffix = "/hover";
    if (s.state() == Selectable::State::Pressed) suffix = "/pressed";
    if (suffix == nullptr) return name;
    std::string swapped = name.substr(0, name.size() - kNormal.size()) + suffix;
    return painter.Assets().Manifest().Find(swapped) != nullptr ? swapped : name;
}

// The clip of every scroll list above the graphic (their viewports), or the whole screen.
RectF ClipOf(const Graphic& g, const RectF& screen, const float screenHeight) {
    return screen.Intersect(ToScreen(UiQuery::ClipOf(g), screenHeight));
}

Fill FillOf(const UiImage& image) {
    Fill fill;
    switch (image.fillMethod) {
        case UiImage::FillMethod::Horizontal: fill.method = FillMethod::Horizontal; break;
        case UiImage::FillMethod::Vertical: fill.method = FillMethod::Vertical; break;
        case UiImage::FillMethod::Radial90: fill.method = FillMethod::Radial90; break;
        case UiImage::FillMethod::Radial180: fill.method = FillMethod::Radial180; break;
        case UiImage::FillMethod::Radial360: fill.method = FillMethod::Radial360; break;
    }
    fill.amount = image.fillAmount();
    fill.origin = image.fillOrigin;
    fill.clockwise = image.fillClockwise;
    return fill;
}

RectF PreserveAspect(const RectF& r, const float pictureW, const float pictureH) {
    if (pictureW <= 0 || pictureH <= 0) return r;
    const float aspect = pictureW / pictureH;
    if (r.w / r.h > aspect) {
        const float w = r.h * aspect;
        return {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
    }
    const float h = r.w / aspect;
    return {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
}

// The sprite to draw into `rect`: the baked copy at twice the pixels ("name_2x") when the plain one
// would be enlarged (a sliced one: when its borders would), so dense screens stay sharp. A sharp
// copy's borders are twice as many pixels, so they are drawn at half the scale.
std::string SharpCopy(const Painter& painter, const std::string& name, const RectF& rect, const bool sliced, float& borderScale) {
    if (name.empty()) return name;
    const SpriteInfo* const plain = painter.Assets().Manifest().Find(name);
    if (plain == nullptr) return name;
    const bool enlarged = sliced ? borderScale > 1.0f : rect.w > static_cast<float>(plain->w) + 0.5f || rect.h > static_cast<float>(plain->h) + 0.5f;
    if (!enlarged) return name;
    std::string sharp = name + "_2x";
    if (painter.Assets().Manifest().Find(sharp) == nullptr) return name;
    if (sliced) borderScale *= 0.5f;
    return sharp;
}

// How a UI image turns on the screen: degrees counter-clockwise about its element's pivot.
struct Turn {
    float degrees = 0.0f;
    PointF pivot{0.5f, 0.5f};  // a fraction of the rect from its top-left
    bool Any() const { return std::fabs(degrees) > 0.01f; }
};

void DrawImage(Painter& painter, const UiImage& image, const RectF& rect, const float alpha, const float scale, const Turn& turn) {
    std::string name = image.sprite.name;
    Color tint = Tinted(image.color, alpha);
    if (const Selectable* const control = image.GetComponent<Selectable>()) {
        name = StateSprite(name, *control, painter);
        const float shade = StateShade(*control);
        tint = tint * Color::FromFloat(shade, shade, shade, control->state() == Selectable::State::Disabled ? 0.5f : 1.0f);
    }
    // A turned picture (the wheel, a spinner) is drawn turned; the screen's y runs down, so the
    // model's counter-clockwise is the painter's negative angle.
    if (turn.Any() && !image.sprite.texture && image.type == UiImage::Type::Simple) {
        float unusedBorders = scale;
        painter.DrawTurnedImage(SharpCopy(painter, name, rect, false, unusedBorders), rect, turn.pivot, -turn.degrees, tint);
        return;
    }
    // A picture held in memory wins over the name, which stays as the fallback when it cannot be drawn.
    if (image.sprite.texture) {
        const Picture picture{image.sprite.texture,
                              RectF{image.sprite.rect.x, image.sprite.rect.y, image.sprite.rect.width, image.sprite.rect.height},
                              PointF{image.sprite.pivot.x, image.sprite.pivot.y}, image.roundMask};
        const PointF size = painter.PictureSize(picture);
        const RectF r = image.preserveAspect ? PreserveAspect(rect, size.x, size.y) : rect;
        bool drawn = false;
        if (image.type == UiImage::Type::Filled) {
            drawn = painter.DrawFilledImage(picture, r, tint, FillOf(image));
        } else if (image.type == UiImage::Type::Tiled) {
            drawn = painter.DrawTiledImage(picture, r, tint, scale);
        } else {
            drawn = painter.DrawImage(picture, r, tint);
        }
        if (drawn || name.empty()) return;
    }
    float borderScale = scale;
    if (image.type != UiImage::Type::Tiled) name = SharpCopy(painter, name, rect, image.type == UiImage::Type::Sliced, borderScale);
    const SpriteInfo* const info = name.empty() ? nullptr : painter.Assets().Manifest().Find(name);
    const RectF r = image.preserveAspect && info != nullptr
                        ? PreserveAspect(rect, static_cast<float>(info->w), static_cast<float>(info->h))
                        : rect;
    if (image.type == UiImage::Type::Filled) {
        painter.DrawFilledImage(name, r, tint, FillOf(image));
    } else if (image.type == UiImage::Type::Tiled) {
        // Tiles are baked at the reference resolution, as borders are.
        painter.DrawTiledImage(name, r, tint, scale);
    } else {
        // Borders are baked at the reference resolution (twice it for a sharp copy); they scale with the canvas.
        painter.DrawImage(name, r, tint, image.type == UiImage::Type::Sliced ? borderScale : 0.0f);
    }
}

TextStyle StyleOf(const UiText& text, const float alpha, const float scale) {
    TextStyle style;
    std::string font = text.font;
    std::transform(font.begin(), font.end(), font.begin(), [](const unsigned char c) { return static_cast<char>(std::tolower(c)); });
    style.face = font.find("bold") != std::string::npos ? FontFace::Bold : FontFace::Regular;
    style.size = text.fontSize * scale;
    style.colour = Tinted(text.color, alpha);
    style.wrap = text.wrap;
    const int a = static_cast<int>(text.alignment);
    style.h = a % 3 == 0 ? HAlign::Left : a % 3 == 1 ? HAlign::Center : HAlign::Right;
    style.v = a / 3 == 0 ? VAlign::Top : a / 3 == 1 ? VAlign::Middle : VAlign::Bottom;
    return style;
}

std::vector<TextRun> RunsOf(const UiText& text) {
    std::vector<TextRun> runs;
    for (const sa::TextRun& r : text.Runs()) {
        TextRun run;
        run.text = r.text;
        run.bold = r.bold;
        run.italic = r.italic;
        if (r.color) run.color = ToColor(r.color->r, r.color->g, r.color->b, r.color->a);
        run.size = r.size;
        runs.push_back(std::move(run));
    }
    return runs;
}

// The label once more in the edge colour, shifted: down and right for a shadow, all round for an outline.
void DrawEdge(Painter& painter, const UiText& text, std::vector<TextRun> runs, const RectF& rect, TextStyle style,
              const float alpha, const float scale) {
    const Color edge = ToColor(text.edgeColor.r, text.edgeColor.g, text.edgeColor.b, text.edgeColor.a * text.color.a * alpha);
    if (edge.a == 0) return;
    for (TextRun& run : runs) run.color.reset();
    style.colour = edge;
    const float d = std::max(1.0f, std::round(1.5f * scale));
    static constexpr std::array<PointF, 8> kRound{{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};
    static constexpr std::array<PointF, 1> kShadow{{{1, 1}}};
    const std::span<const PointF> offsets = text.edge == TextEdge::Outline ? std::span<const PointF>(kRound) : kShadow;
    for (const PointF o : offsets) painter.DrawRuns(runs, {rect.x + o.x * d, rect.y + o.y * d, rect.w, rect.h}, style);
}

// Whether laid-out text stays inside its box (a pixel of slack for rounding); `sideways` also
// checks the left and right edges.
bool Inside(const std::vector<TextPiece>& pieces, const RectF& rect, const bool sideways) {
    for (const TextPiece& p : pieces) {
        if (p.rect.y < rect.y - 1.0f || p.rect.y + p.rect.h > rect.y + rect.h + 1.0f) return false;
        if (sideways && (p.rect.x < rect.x - 1.0f || p.rect.x + p.rect.w > rect.x + rect.w + 1.0f)) return false;
    }
    return true;
}

std::vector<TextRun> ScaledRuns(const UiText& text, const float scale) {
    std::vector<TextRun> runs = RunsOf(text);
    for (TextRun& run : runs) {
        if (run.size) run.size = *run.size * scale;
    }
    return runs;
}

// The label's style at the size it is drawn: a best-fit label shrinks until its text fits the box.
TextStyle FittedStyle(Painter& painter, const UiText& text, const std::vector<TextRun>& runs, const RectF& rect,
                      const float alpha, const float scale) {
    TextStyle style = StyleOf(text, alpha, scale);
    if (!text.bestFit) return style;
    while (style.size > 8.0f) {
        float bottom = rect.y;
        float right = rect.x;
        for (const TextPiece& p : LayoutText(painter.Text(), runs, style, rect)) {
            bottom = std::max(bottom, p.rect.y + p.rect.h);
            right = std::max(right, p.rect.x + p.rect.w);
        }
        if (bottom <= rect.y + rect.h + 1.0f && (style.wrap || right <= rect.x + rect.w + 1.0f)) break;
        style.size *= 0.9f;
    }
    return style;
}

void DrawLabel(Painter& painter, const UiText& text, const RectF& rect, const float alpha, const float scale) {
    const std::vector<TextRun> runs = ScaledRuns(text, scale);
    if (runs.empty()) return;
    const TextStyle style = FittedStyle(painter, text, runs, rect, alpha, scale);
    if (text.edge != TextEdge::None) DrawEdge(painter, text, runs, rect, style, alpha, scale);
    painter.DrawRuns(runs, rect, style);
}


// Pixels per font unit of a label: the canvas's scale times the scales of the label and its parents
// (a card shrunk in a strip shrinks its name with it).
float TextScale(RectTransform& rt, const float canvasScale) {
    const float height = rt.size().y;
    if (height <= 0.0f) return canvasScale;
    return canvasScale * rt.CanvasRect().height / height;
}

}  // namespace

bool UiDrawer::TextFits(Painter& painter, const UiText& text) {
    RectTransform* const rt = text.rectTransform();
    const Canvas* const canvas = text.gameObject().GetComponentInParent<Canvas>();
    if (rt == nullptr || canvas == nullptr) return true;
    const float scale = TextScale(*rt, canvas->scaleFactor());
    const std::vector<TextRun> runs = ScaledRuns(text, scale);
    if (runs.empty()) return true;
    const RectF rect = ToScreen(rt->ScreenRect(), static_cast<float>(painter.Size().h));
    const TextStyle style = FittedStyle(painter, text, runs, rect, 1.0f, scale);
    const auto pieces = LayoutText(painter.Text(), runs, style, rect);
    return Inside(pieces, rect, true);
}

float UiDrawer::DrawnTextSize(Painter& painter, const UiText& text) {
    RectTransform* const rt = text.rectTransform();
    const Canvas* const canvas = text.gameObject().GetComponentInParent<Canvas>();
    if (rt == nullptr || canvas == nullptr) return 0.0f;
    const float scale = TextScale(*rt, canvas->scaleFactor());
    const std::vector<TextRun> runs = ScaledRuns(text, scale);
    if (runs.empty()) return 0.0f;
    const RectF rect = ToScreen(rt->ScreenRect(), static_cast<float>(painter.Size().h));
    return FittedStyle(painter, text, runs, rect, 1.0f, scale).size;
}

void UiDrawer::Draw(Painter& painter) const {
    const PixelSize size = painter.Size();
    const auto height = static_cast<float>(size.h);
    const RectF screen{0, 0, static_cast<float>(size.w), height};
    for (Graphic* const g : UiQuery::GraphicsInDrawOrder()) {
        if (g->color.a <= 0.0f) continue;
        RectTransform* const rt = g->rectTransform();
        const Canvas* const canvas = g->gameObject().GetComponentInParent<Canvas>();
        if (rt == nullptr || canvas == nullptr || !canvas->isActiveAndEnabled()) continue;
        const float alpha = CanvasGroup::EffectOn(*g).alpha;
        if (alpha <= 0.0f) continue;
        const RectF rect = ToScreen(rt->ScreenRect(), height);
        if (rect.Empty()) continue;
        const RectF clip = ClipOf(*g, screen, height);
        if (clip.Empty() || rect.Intersect(clip).Empty()) continue;
        const float scale = canvas->scaleFactor();
        const bool clipped = clip.w < screen.w || clip.h < screen.h || clip.x > 0 || clip.y > 0;
        if (clipped) painter.PushClip(clip);
        if (const auto* const image = dynamic_cast<const UiImage*>(g)) {
            const Turn turn{rt->ScreenAngle(), {rt->pivot.x, 1.0f - rt->pivot.y}};
            DrawImage(painter, *image, rect, alpha, scale, turn);
        } else if (const auto* const text = dynamic_cast<const UiText*>(g)) {
            DrawLabel(painter, *text, rect, alpha, TextScale(*rt, scale));
        }
        if (clipped) painter.PopClip();
    }
}

}  // namespace sa::render
