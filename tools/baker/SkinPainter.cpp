/*
 * Turns one SkinLook into four sprites: a head, two alternating body discs and a catalogue card.
 * Paint drives the order, because the card is composed from the three finished part sprites rather
 * than drawn afresh. Head and body both layer the same way: what sticks out underneath, shaded
 * base, pattern clipped to the silhouette, outline, gloss; the head then adds its top decorations
 * and eyes. The helpers share cairo's current path and draw in a frame centred on the part, with
 * -y as forward. `pattern` and `head` are called unconditionally, so a look must set both; only
 * `rim` may stay null.
 */
#include "SkinPainter.h"

#include <cmath>
#include <numbers>
#include <string>

namespace sa::baker {

namespace {

constexpr double kPi = std::numbers::pi;

// Leaves the outline as the current path for the caller to fill, clip or stroke. The pointed shape
// runs down the right side and back up the left with mirrored control points, so a change to one
// half needs the same change in the other. The handles at the back are level, which makes it
// round, while those at the front slope away and form the tip.
void HeadOutline(cairo_t* cr, HeadShape shape, double r) {
    cairo_new_path(cr);
    if (shape == HeadShape::Pointed) {
        // Rounded back, tapering to a blunt point at the front (-y).
        cairo_move_to(cr, 0, -r * 1.18);
        cairo_curve_to(cr, r * 0.5, -r * 0.95, r * 1.0, -r * 0.3, r * 0.98, r * 0.2);
        cairo_curve_to(cr, r * 0.95, r * 0.8, r * 0.45, r * 1.02, 0, r * 1.02);
        cairo_curve_to(cr, -r * 0.45, r * 1.02, -r * 0.95, r * 0.8, -r * 0.98, r * 0.2);
        cairo_curve_to(cr, -r * 1.0, -r * 0.3, -r * 0.5, -r * 0.95, 0, -r * 1.18);
        cairo_close_path(cr);
    } else {
        EllipsePath(cr, 0, 0, r, r * 1.08);
    }
}

// The stroke reuses the circle, so this counts on FillShaded leaving the path in place.
void EyeBall(cairo_t* cr, double x, double y, double s) {
    cairo_new_path(cr);
    CirclePath(cr, x, y, s);
    FillShaded(cr, Hex(0xFFFFFF), x, y, s);
    SetColour(cr, Hex(0x1B1B1B, 0.8));
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
}

// Shifted towards -y so the eye looks ahead. The pupil's front edge reaches 0.25 + 0.55 = 0.8 of
// `s`, which keeps it inside a ball of radius `s`.
void Pupil(cairo_t* cr, double x, double y, double s) {
    cairo_new_path(cr);
    CirclePath(cr, x, y - s * 0.25, s * 0.55);
    SetColour(cr, Hex(0x141414));
    cairo_fill(cr);
    cairo_new_path(cr);
    CirclePath(cr, x - s * 0.18, y - s * 0.45, s * 0.18);
    SetColour(cr, Hex(0xFFFFFF));
    cairo_fill(cr);
}

// Sizes follow the head radius: r = 44 gives s = 10.56 and centres at x = ±18.48, y = -16.72. The
// lids and brows are shaded from `look.base`, so the caller passes a look whose base is the head's
// colour.
void Eyes(cairo_t* cr, const SkinLook& look, double r) {
    const double s = r * 0.24;
    for (const double side : {-1.0, 1.0}) {
        const double x = side * r * 0.42;
        const double y = -r * 0.38;
        switch (look.eyes) {
            case EyeStyle::Round:
                EyeBall(cr, x, y, s);
                Pupil(cr, x, y, s);
                break;
            case EyeStyle::Sleepy:
                EyeBall(cr, x, y, s);
                // Lowered and slightly smaller so that part of the pupil still shows below the
                // lid.
                Pupil(cr, x, y + s * 0.3, s * 0.9);
                // Heavy lids cover the top half.
                cairo_new_path(cr);
                // With y pointing down, the arc from pi to 2 pi passes through the top; closing it
                // adds the straight lower edge of the lid.
                cairo_arc(cr, x, y, s * 1.05, kPi, 2 * kPi);
                cairo_close_path(cr);
                SetColour(cr, Darker(look.base, 0.15));
                cairo_fill_preserve(cr);
                SetColour(cr, Darker(look.base, 0.5));
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
                break;
            case EyeStyle::Angry:
                EyeBall(cr, x, y, s);
                Pupil(cr, x, y, s);
                cairo_new_path(cr);
                // Inner ends low, outer ends high: a determined frown.
                cairo_move_to(cr, x - side * s * 1.1, y - s * 0.7);
                // `side` mirrors the brow. For the right eye at r = 44 it runs from about (6.9,
                // -24.1) to (31.2, -32.0).
                cairo_line_to(cr, x + side * s * 1.2, y - s * 1.45);
                SetColour(cr, Darker(look.base, 0.65));
                cairo_set_line_width(cr, s * 0.45);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_stroke(cr);
                break;
            case EyeStyle::Glow: {
                // The gradient fades to zero alpha at the same radius as the circle filled below,
                // so the glow has no hard rim.
                cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, s * 1.6);
                cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.9, 1);
                cairo_pattern_add_color_stop_rgba(g, 0.4, look.accent.r, look.accent.g, look.accent.b, 0.9);
                cairo_pattern_add_color_stop_rgba(g, 1, look.accent.r, look.accent.g, look.accent.b, 0);
                cairo_set_source(cr, g);
                cairo_new_path(cr);
                CirclePath(cr, x, y, s * 1.6);
                cairo_fill(cr);
                // The context holds its own reference to the source, so this only drops ours.
                cairo_pattern_destroy(g);
                break;
            }
            case EyeStyle::Socket:
                cairo_new_path(cr);
                EllipsePath(cr, x, y, s * 1.15, s * 1.0);
                SetColour(cr, Hex(0x1E1A22));
                cairo_fill(cr);
                cairo_new_path(cr);
                CirclePath(cr, x, y, s * 0.3);
                SetColour(cr, Hex(0x7DF9FF));
                cairo_fill(cr);
                break;
            case EyeStyle::Button:
                cairo_new_path(cr);
                CirclePath(cr, x, y, s * 0.7);
                FillShaded(cr, Hex(0x1B1B1B), x, y, s * 0.7);
                cairo_new_path(cr);
                CirclePath(cr, x - s * 0.2, y - s * 0.25, s * 0.2);
                SetColour(cr, Hex(0xFFFFFF, 0.9));
                cairo_fill(cr);
                break;
            case EyeStyle::Visor:
                break;
            case EyeStyle::Carved:
                cairo_new_path(cr);
                cairo_move_to(cr, x, y - s);
                cairo_line_to(cr, x + s, y + s * 0.7);
                cairo_line_to(cr, x - s, y + s * 0.7);
                cairo_close_path(cr);
                SetColour(cr, look.accent);
                cairo_fill(cr);
                break;
            case EyeStyle::Headlights:
                cairo_new_path(cr);
                // Uses its own position, further out and further forward than the shared `x` and
                // `y`.
                EllipsePath(cr, x * 1.2, -r * 0.68, s * 0.95, s * 0.6);
                FillShaded(cr, Hex(0xE8F6FF), x * 1.2, -r * 0.68, s);
                SoftOutline(cr, Hex(0x8899AA), 2);
                break;
            case EyeStyle::Goggles:
                cairo_new_path(cr);
                CirclePath(cr, x, y, s * 1.35);
                FillShaded(cr, look.accent, x, y, s * 1.35);
                cairo_new_path(cr);
                CirclePath(cr, x, y, s * 0.95);
                // Declared without braces, which compiles only while this is the last case: a
                // label after it would jump past the initialisation of `g`.
                cairo_pattern_t* g = cairo_pattern_create_radial(x - s * 0.3, y - s * 0.3, 0, x, y, s);
                cairo_pattern_add_color_stop_rgba(g, 0, 0.75, 0.95, 0.85, 1);
                cairo_pattern_add_color_stop_rgba(g, 1, 0.15, 0.45, 0.4, 1);
                cairo_set_source(cr, g);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
                break;
        }
    }
    // A single bar spans both eyes, so it is drawn once after the loop. The fill covers the inner
    // half of the 8-wide translucent stroke, leaving a 4-wide halo outside.
    if (look.eyes == EyeStyle::Visor) {
        cairo_new_path(cr);
        RoundedRectPath(cr, -r * 0.8, -r * 0.55, r * 1.6, r * 0.3, r * 0.15);
        SetColour(cr, WithAlpha(look.accent, 0.35));
        cairo_set_line_width(cr, 8);
        cairo_stroke_preserve(cr);
        SetColour(cr, look.accent);
        cairo_fill(cr);
        cairo_new_path(cr);
        RoundedRectPath(cr, -r * 0.7, -r * 0.5, r * 1.4, r * 0.08, r * 0.04);
        SetColour(cr, {1, 1, 1, 0.8});
        cairo_fill(cr);
    }
}

// A body disc in a frame centred on it: rim extras, shaded base, clipped pattern, outline, gloss.
void DiscAt(cairo_t* cr, const SkinLook& look, double r, int variant) {
    // Drawn first so the disc hides the inner ends.
    if (look.rim != nullptr) {
        look.rim(cr, look, r, variant);
    }
    cairo_new_path(cr);
    CirclePath(cr, 0, 0, r);
    FillShaded(cr, look.base, 0, 0, r);
    cairo_save(cr);
    // Takes the circle left by FillShaded as the clip and consumes it, which is why the circle is
    // built again for the outline.
    cairo_clip(cr);
    look.pattern(cr, look, r, variant);
    cairo_restore(cr);
    // cairo_restore brings back the clip and colours but not the path, so anything the pattern
    // left behind is dropped here.
    cairo_new_path(cr);
    CirclePath(cr, 0, 0, r);
    SoftOutline(cr, look.base, 3.5);
    cairo_new_path(cr);
    Gloss(cr, 0, 0, r, 0.3);
}

}  // namespace

// The result order is fixed: head, body 0, body 1, card. Card's references into `out` stay valid
// because its sprite is complete before push_back can reallocate.
std::vector<Sprite> SkinPainter::Paint(const SkinLook& look) const {
    std::vector<Sprite> out;
    out.push_back(Head(look));
    out.push_back(Body(look, 0));
    out.push_back(Body(look, 1));
    out.push_back(Card(look, out[0], out[1], out[2]));
    return out;
}

Sprite SkinPainter::Head(const SkinLook& look) const {
    const std::string name = "skins/" + std::string(look.id) + "/head";
    Sprite s = MakeSprite(name, kPartSize, kPartSize, [&](cairo_t* cr, int w, int h) {
        const double r = 44;
        const Rgba base = look.headBase.a > 0 ? look.headBase : look.base;
        // A copy carrying the head's effective base, so the pattern, top decorations and eyelids
        // match it. The pass under the head still receives `look`, where `base` is the body
        // colour.
        SkinLook headLook = look;
        headLook.base = base;
        cairo_translate(cr, w / 2.0, h / 2.0 + 2);
        look.head(cr, look, r, false);
        HeadOutline(cr, look.shape, r);
        FillShaded(cr, base, 0, 0, r * 1.05);
        cairo_save(cr);
        cairo_clip(cr);
        look.pattern(cr, headLook, r, 2);
        cairo_restore(cr);
        // The clip consumed the first outline, so it is rebuilt for stroking.
        HeadOutline(cr, look.shape, r);
        SoftOutline(cr, base, 3.5);
        cairo_new_path(cr);
        Gloss(cr, 0, 0, r, 0.3);
        look.head(cr, headLook, r, true);
        Eyes(cr, headLook, r);
    });
    // Applied to the finished surface, after all layers are drawn.
    DropShadow(s.surface.get(), 3, 4, 3, 0.35);
    return s;
}

Sprite SkinPainter::Body(const SkinLook& look, int variant) const {
    const std::string name = "skins/" + std::string(look.id) + "/body" + std::to_string(variant);
    Sprite s = MakeSprite(name, kPartSize, kPartSize, [&](cairo_t* cr, int w, int h) {
        cairo_translate(cr, w / 2.0, h / 2.0);
        DiscAt(cr, look, kBodyRadius, variant);
    });
    DropShadow(s.surface.get(), 3, 4, 3, 0.35);
    return s;
}

Sprite SkinPainter::Card(const SkinLook& look, const Sprite& head, const Sprite& body0,
                         const Sprite& body1) const {
    const std::string name = "skins/" + std::string(look.id) + "/card";
    Sprite s = MakeSprite(name, kCardSize, kCardSize, [&](cairo_t* cr, int w, int h) {
        const Rgba bg = look.id == "rainbow" ? Hex(0xFFF4D6) : Lighter(look.base, 0.55);
        // The inset leaves room for the border: half of its width of 5 falls outside the path,
        // ending 4 - 2.5 = 1.5 from the edge.
        RoundedRectPath(cr, 4, 4, w - 8, h - 8, 28);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
        const Rgba top = Lighter(bg, 0.4);
        const Rgba bottom = Darker(bg, 0.1);
        cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, 1);
        cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, 1);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        SetColour(cr, WithAlpha(Darker(bg, 0.35), 1));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        // The snake curls from the lower left towards the upper right, head last.
        struct Part {
            const Sprite* sprite;
            double x, y, scale, angle;
        };
        // Array order is paint order, so each part overlaps the one before it. Scales grow towards
        // the head, and its turn of pi/5 (36 degrees clockwise) points -y to the upper right.
        const Part parts[] = {
            {&body1, 48, 150, 0.62, 0},  {&body0, 62, 118, 0.68, 0}, {&body1, 86, 94, 0.72, 0},
            {&body0, 114, 84, 0.76, 0}, {&head, 140, 62, 0.82, kPi / 5},
        };
        for (const Part& p : parts) {
            cairo_save(cr);
            cairo_translate(cr, p.x, p.y);
            cairo_rotate(cr, p.angle);
            cairo_scale(cr, p.scale, p.scale);
            // Offsetting by half the sprite size puts its centre on (x, y), so rotation and
            // scaling happen about the middle of the part.
            cairo_set_source_surface(cr, p.sprite->surface.get(), -kPartSize / 2.0, -kPartSize / 2.0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    });
    return s;
}

}  // namespace sa::baker
