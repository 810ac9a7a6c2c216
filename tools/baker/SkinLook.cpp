/*
 * Paints the body patterns and head decorations of the character skins and ties them, with colours
 * and an eye style, into one fixed table handed out as a span. Painters work around the origin
 * with r as the link's radius, -y as the front and +y as the back, while v picks the variant: 1
 * for alternate links, 2 for the head. Head painters get a flag for the pass under or over the
 * head. They all share one Cairo context, whose path, source, line width, cap and join outlive a
 * call, so shapes start from a fresh path and later shapes cover earlier ones. Scatter comes from
 * generators seeded by a constant plus v, so a variant repeats exactly.
 */
#include "SkinLook.h"

#include <array>
#include <cmath>
#include <numbers>

namespace sa::baker {

namespace {

// Angles are in radians and run from +x towards +y, as Cairo measures them, so kPi / 2 points to
// the back of a link and 1.5 * kPi to its front.
constexpr double kPi = std::numbers::pi;

// Flat disc. The leading cairo_new_path drops any path a caller left behind, and cairo_fill
// consumes the circle, so the path is empty on return.
void Dot(cairo_t* cr, double x, double y, double r, const Rgba& c) {
    cairo_new_path(cr);
    CirclePath(cr, x, y, r);
    SetColour(cr, c);
    cairo_fill(cr);
}

// Disc lit around its own centre. The second cairo_new_path makes sure the circle can't join the
// next shape, whatever FillShaded does with the path.
void ShadedDot(cairo_t* cr, double x, double y, double r, const Rgba& c) {
    cairo_new_path(cr);
    CirclePath(cr, x, y, r);
    FillShaded(cr, c, x, y, r);
    cairo_new_path(cr);
}

void Line(cairo_t* cr, double x0, double y0, double x1, double y1, double w, const Rgba& c) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetColour(cr, c);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The ring is centred on the origin and its stroke straddles r: a radius of 0.9r with a width of
// 0.22r covers 0.79r to 1.01r.
void Ring(cairo_t* cr, double r, double w, const Rgba& c) {
    cairo_new_path(cr);
    CirclePath(cr, 0, 0, r);
    SetColour(cr, c);
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
}

// Rows of small overlapping scale arcs.
void Scales(cairo_t* cr, double r, const Rgba& c, double size, double shift) {
    // size is the distance between neighbouring arcs in a row, and shift slides the whole grid
    // sideways so that adjoining links can interlock.
    SetColour(cr, c);
    cairo_set_line_width(cr, size * 0.28);
    // Rows lie 0.8 * size apart, so with size = 0.3r the eleven rows span -1.2r to 1.2r. Below a
    // size of 0.25r the rows would no longer reach the front and back of the disc, and the loop
    // bounds would have to grow.
    for (int row = -5; row <= 5; ++row) {
        const double y = row * size * 0.8;
        // Odd rows move by half a step, like bricks. Comparing with 0 also works for negative
        // rows, where -3 % 2 is -1 in C++.
        const double off = (row % 2 == 0 ? 0 : size * 0.5) + shift;
        for (int col = -6; col <= 6; ++col) {
            const double x = col * size + off;
            // Skips arcs centred beyond about 1.095r, the root of 1.2. The margin keeps arcs that
            // start just outside the disc but still cross its edge.
            if (x * x + y * y > r * r * 1.2) {
                continue;
            }
            cairo_new_path(cr);
            // The span from 0.15 to 0.85 of kPi is the +y side of the circle, so each scale is a
            // cup with its open side to the front.
            cairo_arc(cr, x, y, size * 0.5, 0.15 * kPi, 0.85 * kPi);
            cairo_stroke(cr);
        }
    }
}

// Alpha falls from strength at the centre to 0 at r, so the disc has no visible edge. The alpha of
// c itself isn't used.
void Glow(cairo_t* cr, double x, double y, double r, const Rgba& c, double strength) {
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, strength);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_new_path(cr);
    CirclePath(cr, x, y, r);
    cairo_fill(cr);
    // cairo_set_source took its own reference, so this releases just the local one. The gradient
    // remains the context's source until another is set, which is why later shapes must choose
    // their colour first.
    cairo_pattern_destroy(g);
}

// A glowing line: a wide soft stroke under a thin bright one.
void NeonPath(cairo_t* cr, const Rgba& c, double w) {
    // Works on the path the caller has built: it is stroked at 3w, w and 0.4w, from faint to
    // bright. For w = 0.07r that is 0.21r, 0.07r and 0.028r. The first two strokes preserve the
    // path and the last one consumes it.
    SetColour(cr, WithAlpha(c, 0.35));
    cairo_set_line_width(cr, w * 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    SetColour(cr, c);
    cairo_set_line_width(cr, w);
    cairo_stroke_preserve(cr);
    SetColour(cr, Lighter(c, 0.6));
    cairo_set_line_width(cr, w * 0.4);
    cairo_stroke(cr);
}

// Builds the toothed outline as a single polygon around (x, y), then stamps a dark hub on it. turn
// rotates the teeth in radians.
void Gear(cairo_t* cr, double x, double y, double r, int teeth, const Rgba& c, double turn) {
    cairo_new_path(cr);
    for (int i = 0; i < teeth * 4; ++i) {
        const double a = turn + i * 2 * kPi / (teeth * 4);
        // Points go in pairs, two at full radius and two at 0.78r, so four points make one tooth
        // and one gap. With 8 teeth there are 32 points, 11.25 degrees apart.
        const double rr = ((i / 2) % 2 == 0) ? r : r * 0.78;
        const double px = x + rr * std::cos(a);
        const double py = y + rr * std::sin(a);
        i == 0 ? cairo_move_to(cr, px, py) : cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
    FillShaded(cr, c, x, y, r);
    SoftOutline(cr, c, 1.5);
    // SoftOutline keeps the path, so without this the teeth would be filled again in the hub
    // colour.
    cairo_new_path(cr);
    CirclePath(cr, x, y, r * 0.3);
    SetColour(cr, Darker(c, 0.5));
    cairo_fill(cr);
}

// Spreads n shaded dots evenly on a circle of radius rr. With n = 4 and turn = kPi / 4 they land
// on the diagonals; n = 0 draws nothing.
void Rivets(cairo_t* cr, double rr, int n, double size, const Rgba& c, double turn) {
    for (int i = 0; i < n; ++i) {
        const double a = turn + i * 2 * kPi / n;
        ShadedDot(cr, rr * std::cos(a), rr * std::sin(a), size, c);
    }
}

// ---- body patterns -------------------------------------------------------------------------

void PatArmour(cairo_t* cr, const SkinLook& k, double r, int v) {
    // Alternate links get a different part rather than a shifted copy, so the body reads as plate,
    // mail, plate. The head shares the plate variant.
    if (v == 1) {
        // Chain-mail link between plates: a darker disc with a ring of rivets and a gold band.
        Ring(cr, r * 0.7, r * 0.16, Darker(k.base, 0.3));
        cairo_new_path(cr);
        cairo_rectangle(cr, -r, -r * 0.12, 2 * r, r * 0.24);
        FillShaded(cr, k.accent, 0, 0, r);
        Rivets(cr, r * 0.7, 8, r * 0.07, Lighter(k.base, 0.3), 0);
        return;
    }
    // Overlapping plates: a lighter front plate over a darker back plate.
    cairo_new_path(cr);
    // The back plate spans -0.4r to 1.1r and the front one -0.85r to 0.55r. The back plate has to
    // be painted first for the front one to overlap it.
    EllipsePath(cr, 0, r * 0.35, r * 1.1, r * 0.75);
    SetColour(cr, WithAlpha(Darker(k.base, 0.25), 0.9));
    cairo_fill(cr);
    cairo_new_path(cr);
    EllipsePath(cr, 0, -r * 0.15, r * 0.95, r * 0.7);
    FillShaded(cr, Lighter(k.base, 0.12), 0, -r * 0.15, r * 0.8);
    SoftOutline(cr, k.base, 2.5);
    cairo_new_path(cr);
    Line(cr, 0, -r * 0.75, 0, r * 0.45, r * 0.08, WithAlpha(Lighter(k.base, 0.5), 0.8));
    // Starting at kPi / 4 puts the four rivets on the diagonals, clear of the ridge down the
    // middle.
    Rivets(cr, r * 0.62, 4, r * 0.07, k.accent, kPi / 4);
}

// The two glows swap sides when v is 1, so neighbouring links don't look stamped from one picture.
void PatAstral(cairo_t* cr, const SkinLook& k, double r, int v) {
    Glow(cr, r * (v == 1 ? 0.35 : -0.3), r * (v == 1 ? -0.25 : 0.3), r * 0.9, k.second, 0.75);
    Glow(cr, r * (v == 1 ? -0.4 : 0.35), r * (v == 1 ? 0.35 : -0.3), r * 0.6, k.accent, 0.55);
    // The seed depends on v alone, so all links of one variant carry the same stars. Each star
    // draws x, y and size in that order; adding or moving a draw would shift the stars that
    // follow.
    Random rnd(static_cast<std::uint64_t>(11 + v));
    for (int i = 0; i < 9; ++i) {
        const double x = rnd.Uniform(-0.8, 0.8) * r;
        const double y = rnd.Uniform(-0.8, 0.8) * r;
        const double s = rnd.Uniform(0.05, 0.13) * r;
        cairo_new_path(cr);
        StarPath(cr, x, y, s, 4, 0.35);
        SetColour(cr, {1, 1, 0.92, 0.95});
        cairo_fill(cr);
    }
}

// Pairs of light spots with dark centres, one on each side. Variant 1 first lays a darker band
// across, so the spots sit on top of it.
void PatCaterpillar(cairo_t* cr, const SkinLook& k, double r, int v) {
    if (v == 2) {
        return;  // spots on the head would read as a second pair of eyes
    }
    if (v == 1) {
        cairo_new_path(cr);
        cairo_rectangle(cr, -r, -r * 0.2, 2 * r, r * 0.4);
        SetColour(cr, WithAlpha(Darker(k.base, 0.2), 0.8));
        cairo_fill(cr);
    }
    ShadedDot(cr, -r * 0.42, -r * 0.1, r * 0.2, k.second);
    ShadedDot(cr, r * 0.42, -r * 0.1, r * 0.2, k.second);
    Dot(cr, -r * 0.42, -r * 0.1, r * 0.08, k.accent);
    Dot(cr, r * 0.42, -r * 0.1, r * 0.08, k.accent);
}

// Feet are centred at 0.98r with a half-width of 0.2r, so they run from 0.78r to 1.18r and stick
// out past the body edge. Moving them from -0.15r to 0.25r on alternate links staggers the steps.
void RimFeet(cairo_t* cr, const SkinLook& k, double r, int v) {
    const double y = v == 1 ? r * 0.25 : -r * 0.15;
    for (const double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        EllipsePath(cr, side * r * 0.98, y, r * 0.2, r * 0.14);
        FillShaded(cr, k.accent, side * r * 0.98, y, r * 0.2);
        SoftOutline(cr, k.accent, 2);
    }
}

// Layers from the bottom up: icing, sprinkles, hole. v also shifts the wave of the icing and
// changes the sprinkle seed, so the variants differ in outline too.
void PatDonut(cairo_t* cr, const SkinLook& k, double r, int v) {
    // Wavy icing, sprinkles, and the hole except on the head.
    cairo_new_path(cr);
    // 72 steps over 9 waves give 8 points per wave, with the radius moving between 0.68r and
    // 0.80r. Step 72 returns to the starting angle, so the closing segment has no visible length.
    for (int i = 0; i <= 72; ++i) {
        const double a = i * 2 * kPi / 72;
        const double rr = r * (0.74 + 0.06 * std::sin(a * 9 + v));
        i == 0 ? cairo_move_to(cr, rr * std::cos(a), rr * std::sin(a)) : cairo_line_to(cr, rr * std::cos(a), rr * std::sin(a));
    }
    cairo_close_path(cr);
    FillShaded(cr, k.second, 0, 0, r * 0.8);
    cairo_new_path(cr);
    const std::array<Rgba, 5> sprinkle{Hex(0xFFFFFF), Hex(0x5BC0EB), Hex(0xFDE74C), Hex(0x9BC53D), Hex(0xE55934)};
    Random rnd(static_cast<std::uint64_t>(31 + v));
    for (int i = 0; i < 14; ++i) {
        const double a = rnd.Uniform(0, 2 * kPi);
        // On body links sprinkles start at 0.32r. A sprinkle pointing inwards reaches 0.07r plus a
        // cap of 0.03r further, to 0.22r, which just clears the hole of 0.2r. The head has no
        // hole, so its sprinkles may lie at the centre.
        const double d = rnd.Uniform(v == 2 ? 0.0 : 0.32, 0.66) * r;
        const double t = rnd.Uniform(0, kPi);
        const double x = d * std::cos(a);
        const double y = d * std::sin(a);
        // (x, y) is the middle of the sprinkle and t its direction, so the ends lie 0.07r either
        // way. The index wraps round the five colours.
        Line(cr, x - std::cos(t) * r * 0.07, y - std::sin(t) * r * 0.07, x + std::cos(t) * r * 0.07,
             y + std::sin(t) * r * 0.07, r * 0.06, sprinkle[static_cast<size_t>(i) % sprinkle.size()]);
    }
    if (v != 2) {
        cairo_new_path(cr);
        // Choosing a gradient as the source doesn't touch the path, so the circle can be laid down
        // before the pattern is built.
        CirclePath(cr, 0, 0, r * 0.2);
        cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, r * 0.2);
        const Rgba d = Darker(k.base, 0.35);
        // The hole is darkest at its centre and ends in the plain base colour, which makes it look
        // like a dip with dough showing.
        cairo_pattern_add_color_stop_rgba(g, 0, d.r, d.g, d.b, 1);
        cairo_pattern_add_color_stop_rgba(g, 1, k.base.r, k.base.g, k.base.b, 1);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
}

// A light stripe runs along the body beneath the scales. Variant 1 shifts the scales by 0.16r,
// half of their 0.32r spacing, so the rows of neighbouring links interlock.
void PatGreen(cairo_t* cr, const SkinLook& k, double r, int v) {
    cairo_new_path(cr);
    EllipsePath(cr, 0, 0, r * 0.32, r * 1.1);
    SetColour(cr, WithAlpha(k.second, 0.75));
    cairo_fill(cr);
    Scales(cr, r, WithAlpha(Darker(k.base, 0.3), 0.55), r * 0.32, v == 1 ? r * 0.16 : 0);
}

// Scales lie beneath the emblem and are shifted by half their spacing on variant 1.
void PatJormungandr(cairo_t* cr, const SkinLook& k, double r, int v) {
    Scales(cr, r, WithAlpha(Lighter(k.base, 0.3), 0.5), r * 0.3, v == 1 ? r * 0.15 : 0);
    // The head and the plain links share the rune, while alternate links carry a ring instead.
    if (v == 0 || v == 2) {
        cairo_new_path(cr);
        // The stem and both chevrons are separate pieces of one path. Stroking them together lays
        // the translucent halo down once, so it doesn't darken where the strokes meet.
        cairo_move_to(cr, 0, -r * 0.5);
        cairo_line_to(cr, 0, r * 0.5);
        cairo_move_to(cr, -r * 0.3, -r * 0.35);
        cairo_line_to(cr, 0, -r * 0.05);
        cairo_line_to(cr, r * 0.3, -r * 0.35);
        cairo_move_to(cr, -r * 0.3, r * 0.15);
        cairo_line_to(cr, 0, r * 0.4);
        cairo_line_to(cr, r * 0.3, r * 0.15);
        NeonPath(cr, k.accent, r * 0.07);
    } else {
        Ring(cr, r * 0.55, r * 0.1, k.accent);
        // A thin bright core on the same radius as the wide ring gives the look of a lit groove
        // without the halo of NeonPath.
        Ring(cr, r * 0.55, r * 0.03, Lighter(k.accent, 0.5));
    }
}

// Paints a broad glow, four jagged cracks over it, and last a small hot spot that hides where the
// cracks start.
void PatLava(cairo_t* cr, const SkinLook& k, double r, int v) {
    Glow(cr, 0, 0, r * 1.0, k.second, 0.35);
    Random rnd(static_cast<std::uint64_t>(51 + v));
    for (int c = 0; c < 4; ++c) {
        const double a0 = rnd.Uniform(0, 2 * kPi);
        double x = std::cos(a0) * r * 0.15;
        double y = std::sin(a0) * r * 0.15;
        cairo_new_path(cr);
        cairo_move_to(cr, x, y);
        for (int s = 0; s < 5; ++s) {
            // The jitter is taken from a0 and not from the previous step, so a crack wobbles but
            // never curls back. Even at the full 0.7 a step gains about 0.18r outwards, so five
            // steps from 0.15r end beyond 1.06r, past the disc's edge.
            const double a = a0 + rnd.Uniform(-0.7, 0.7);
            x += std::cos(a) * r * 0.24;
            y += std::sin(a) * r * 0.24;
            cairo_line_to(cr, x, y);
        }
        NeonPath(cr, k.second, r * 0.07);
    }
    Glow(cr, 0, 0, r * 0.25, k.accent, 0.8);
}

// Rows are painted from front to back, 0.45r apart with feathers 0.64r long, so each row overlaps
// the one ahead of it.
void PatFeathers(cairo_t* cr, const SkinLook& k, double r, int v) {
    // Scalloped feather rows pointing back (towards +y).
    for (int row = 0; row < 4; ++row) {
        const double y = -r * 0.7 + row * r * 0.45;
        // Feathers are 0.44r apart, so 0.22r is half a step. Adding v flips which rows are
        // shifted, and the pattern alternates from link to link.
        const double off = (row + v) % 2 == 0 ? 0 : r * 0.22;
        for (int col = -3; col <= 3; ++col) {
            const double x = col * r * 0.44 + off;
            cairo_new_path(cr);
            EllipsePath(cr, x, y, r * 0.24, r * 0.32);
            SetColour(cr, row % 2 == 0 ? WithAlpha(k.second, 0.85) : WithAlpha(Lighter(k.base, 0.3), 0.85));
            // Keeping the path lets the outline follow exactly the feather just filled.
            cairo_fill_preserve(cr);
            SetColour(cr, WithAlpha(Darker(k.second, 0.25), 0.6));
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
    }
}

// Body links are built as sauce, cheese and topping. The head leaves out the sauce and has a
// larger sheet of cheese.
void PatPizza(cairo_t* cr, const SkinLook& k, double r, int v) {
    const bool head = v == 2;
    const double sauce = head ? 0.0 : 0.8;
    if (!head) {
        cairo_new_path(cr);
        CirclePath(cr, 0, 0, r * sauce);
        SetColour(cr, k.second);
        cairo_fill(cr);
    }
    Random rnd(static_cast<std::uint64_t>(71 + v));
    cairo_new_path(cr);
    for (int i = 0; i <= 40; ++i) {
        const double a = i * 2 * kPi / 40;
        // On the body the cheese edge moves between 0.644r and 0.756r, always inside the 0.8r of
        // sauce, so a red rim stays visible. On the head it moves between 0.736r and 0.864r. v * 2
        // turns the seven waves so that the edges differ.
        const double rr = r * (head ? 0.8 : 0.7) * (1 + 0.08 * std::sin(a * 7 + v * 2));
        const double x = rr * std::cos(a);
        const double y = rr * std::sin(a) + (head ? -r * 0.05 : 0);
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    FillShaded(cr, Hex(0xFFD45E), 0, 0, r);
    cairo_new_path(cr);
    const std::array<std::array<double, 2>, 3> spots = v == 1
        ? std::array<std::array<double, 2>, 3>{{{-0.35, -0.3}, {0.4, -0.1}, {-0.05, 0.4}}}
        : std::array<std::array<double, 2>, 3>{{{0.3, -0.35}, {-0.4, 0.05}, {0.2, 0.38}}};
    for (const auto& s : spots) {
        const double x = s[0] * r;
        // The head's topping moves 0.1r towards the front, in the same direction as its cheese,
        // which moves by 0.05r.
        const double y = s[1] * r - (head ? r * 0.1 : 0);
        ShadedDot(cr, x, y, r * 0.2, k.accent);
        Dot(cr, x - r * 0.06, y - r * 0.04, r * 0.03, Darker(k.accent, 0.4));
        Dot(cr, x + r * 0.07, y + r * 0.05, r * 0.03, Darker(k.accent, 0.4));
    }
    (void)rnd;
}

// The stripes have fixed colours, so the look's own colours play no part here.
void PatRainbow(cairo_t* cr, const SkinLook&, double r, int v) {
    const std::array<Rgba, 6> bands{Hex(0xFF4D4D), Hex(0xFF9F1C), Hex(0xFFE14D), Hex(0x4CD964), Hex(0x3FA9F5),
                                    Hex(0x9B5DE5)};
    // A band is 0.4r high. Starting at -1.2r, the six of them end at 1.2r and cover the disc with
    // some to spare at both ends.
    const double h = 2 * r / 5;
    for (int i = 0; i < 6; ++i) {
        // Variant 1 starts half-way through the colours: i = 0 takes band 3, the green one, and i
        // = 3 wraps round to the red.
        const size_t idx = static_cast<size_t>(v == 1 ? (i + 3) % 6 : i);
        cairo_new_path(cr);
        // The extra unit of height makes neighbouring bands overlap, so smoothed edges leave no
        // thin seam between them. The bands overrun the disc, and no clip is set in this function.
        cairo_rectangle(cr, -r * 1.2, -r - h * 0.5 + i * h, r * 2.4, h + 1);
        SetColour(cr, bands[idx]);
        cairo_fill(cr);
    }
    // Re-shade the flat bands so the disc still reads as round.
    cairo_new_path(cr);
    CirclePath(cr, 0, 0, r);
    // The inner circle sits to the upper left of the outer one, which moves the highlight there.
    // White fades out by 0.55 of the way and black builds up to 0.3 at the rim.
    cairo_pattern_t* g = cairo_pattern_create_radial(-r * 0.35, -r * 0.4, r * 0.05, 0, 0, r * 1.05);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 0.55, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.3);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// The head returns early because its bone features come from HeadSkull.
void PatSkeleton(cairo_t* cr, const SkinLook& k, double r, int v) {
    if (v == 2) {
        return;
    }
    const Rgba bone = k.second;
    // Ribs curve out from the spine.
    for (const double y : v == 0 ? std::array<double, 2>{-0.35, 0.25} : std::array<double, 2>{-0.05, 0.5}) {
        for (const double side : {-1.0, 1.0}) {
            cairo_new_path(cr);
            cairo_move_to(cr, 0, y * r);
            // A rib first bows towards the front and then ends 0.25r behind its root, 0.8r out
            // from the spine.
            cairo_curve_to(cr, side * r * 0.45, y * r - r * 0.25, side * r * 0.75, y * r - r * 0.05,
                           side * r * 0.8, y * r + r * 0.25);
            // The same curve is stroked twice. A dark 0.2r line under a 0.13r bone line leaves an
            // edge of 0.035r on each side.
            SetColour(cr, Darker(bone, 0.35));
            cairo_set_line_width(cr, r * 0.2);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke_preserve(cr);
            SetColour(cr, bone);
            cairo_set_line_width(cr, r * 0.13);
            cairo_stroke(cr);
        }
    }
    cairo_new_path(cr);
    // The spine goes on after the ribs so that it hides where the pairs meet in the middle.
    RoundedRectPath(cr, -r * 0.2, -r * 0.95, r * 0.4, r * 1.9, r * 0.18);
    FillShaded(cr, bone, 0, 0, r * 0.5);
    SoftOutline(cr, bone, 2);
    cairo_new_path(cr);
    for (const double y : {-0.5, 0.0, 0.5}) {
        // The joints are 0.32r long on a spine 0.4r wide, so they stay within its outline.
        Line(cr, -r * 0.16, y * r, r * 0.16, y * r, 2, Darker(bone, 0.35));
    }
}

// The pale glow is shared by the variants; alternate links then finish as a ring, and the others
// get a white wisp with a small off-centre light.
void PatSpectral(cairo_t* cr, const SkinLook& k, double r, int v) {
    Glow(cr, 0, 0, r, Lighter(k.base, 0.7), 0.6);
    if (v == 1) {
        // Every other link fades to a darker, hollow ring of ectoplasm.
        Ring(cr, r * 0.55, r * 0.28, WithAlpha(Hex(0x4FB3D9), 0.55));
        // The ring's inner edge is at 0.41r, so this glow of 0.35r stays inside the hollow.
        Glow(cr, 0, 0, r * 0.35, k.accent, 0.7);
        return;
    }
    cairo_new_path(cr);
    const double t = v == 1 ? kPi : 0;
    cairo_move_to(cr, -r * 0.7, r * 0.2);
    cairo_curve_to(cr, -r * 0.3, -r * 0.6 * std::cos(t), r * 0.2, r * 0.5 * std::cos(t), r * 0.7, -r * 0.3);
    SetColour(cr, {1, 1, 1, 0.55});
    cairo_set_line_width(cr, r * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    Glow(cr, r * 0.1, r * 0.1, r * 0.3, k.accent, 0.5);
}

// One centre spot with four smaller ones round it. Turning them by 45 degrees on variant 1 makes
// neighbouring links alternate between a plus and a cross.
void PatDotsDark(cairo_t* cr, const SkinLook& k, double r, int v) {
    Dot(cr, 0, 0, r * 0.26, WithAlpha(k.second, 0.9));
    for (int i = 0; i < 4; ++i) {
        const double a = (v == 1 ? kPi / 4 : 0) + i * kPi / 2;
        Dot(cr, std::cos(a) * r * 0.58, std::sin(a) * r * 0.58, r * 0.12, WithAlpha(k.second, 0.75));
    }
}

// Eight triangular spikes that stand out past the body edge. Variant 1 turns them by 22.5 degrees,
// half of the 45 degree step, so its spikes point where the next link has gaps.
void RimSpikes(cairo_t* cr, const SkinLook& k, double r, int v) {
    const int n = 8;
    for (int i = 0; i < n; ++i) {
        const double a = (v == 1 ? kPi / n : 0) + i * 2 * kPi / n;
        const double c = std::cos(a);
        const double s = std::sin(a);
        cairo_new_path(cr);
        cairo_move_to(cr, c * r * 1.22 , s * r * 1.22);
        // (-s, c) is at right angles to the spike's direction, so the base corners lie 0.22r to
        // either side of a point at 0.8r. That keeps the base inside the body and leaves the tip
        // at 1.22r.
        cairo_line_to(cr, c * r * 0.8 - s * r * 0.22, s * r * 0.8 + c * r * 0.22);
        cairo_line_to(cr, c * r * 0.8 + s * r * 0.22, s * r * 0.8 - c * r * 0.22);
        cairo_close_path(cr);
        FillShaded(cr, k.accent, c * r, s * r, r * 0.3);
        SoftOutline(cr, k.accent, 2);
    }
}

// The head gets two faint blotches mixed from headBase, because it is skin and not shell. Body
// links get a rim, a raised hexagon and seams.
void PatTurtle(cairo_t* cr, const SkinLook& k, double r, int v) {
    if (v == 2) {
        Dot(cr, -r * 0.3, r * 0.1, r * 0.12, WithAlpha(Darker(k.headBase, 0.2), 0.6));
        Dot(cr, r * 0.35, r * 0.3, r * 0.1, WithAlpha(Darker(k.headBase, 0.2), 0.6));
        return;
    }
    Ring(cr, r * 0.9, r * 0.22, k.accent);
    const double hx = r * 0.36;
    cairo_new_path(cr);
    for (int i = 0; i < 6; ++i) {
        // The seam loop further down repeats this angle formula. Both must change together, or the
        // seams would no longer start at the hexagon's corners.
        const double a = (v == 1 ? kPi / 6 : 0) + i * kPi / 3;
        i == 0 ? cairo_move_to(cr, hx * std::cos(a), hx * std::sin(a)) : cairo_line_to(cr, hx * std::cos(a), hx * std::sin(a));
    }
    cairo_close_path(cr);
    FillShaded(cr, Lighter(k.base, 0.15), 0, 0, hx);
    SoftOutline(cr, k.second, 3);
    cairo_new_path(cr);
    for (int i = 0; i < 6; ++i) {
        const double a = (v == 1 ? kPi / 6 : 0) + i * kPi / 3;
        // Seams end at 0.82r, just past the rim's inner edge at 0.79r, so no gap shows between
        // them.
        Line(cr, hx * std::cos(a), hx * std::sin(a), r * 0.82 * std::cos(a), r * 0.82 * std::sin(a), 3,
             k.second);
    }
}

// A patch, a stitched scar and, off the head, a brown blotch. Variant 1 puts the patch at the back
// left and the scar in front; otherwise the patch is at the front right and the scar behind it.
void PatZombie(cairo_t* cr, const SkinLook& k, double r, int v) {
    cairo_new_path(cr);
    RoundedRectPath(cr, v == 1 ? -r * 0.7 : r * 0.05, v == 1 ? r * 0.05 : -r * 0.75, r * 0.6, r * 0.55, r * 0.12);
    SetColour(cr, WithAlpha(k.second, 0.85));
    cairo_fill(cr);
    // A stitched scar with cross ticks.
    const double y = v == 1 ? -r * 0.3 : r * 0.3;
    Line(cr, -r * 0.65, y, r * 0.65, y - r * 0.1, 2.5, k.accent);
    for (int i = 0; i < 5; ++i) {
        const double x = -r * 0.5 + i * r * 0.25;
        // Puts the tick on the slanted scar, which rises 0.1r over its length of 1.3r. For i = 2,
        // x is 0, so the tick is centred at y - 0.05r.
        const double yy = y - (x + r * 0.65) / (1.3 * r) * r * 0.1;
        Line(cr, x, yy - r * 0.12, x, yy + r * 0.12, 2.5, k.accent);
    }
    if (v != 2) {
        Dot(cr, v == 1 ? r * 0.45 : -r * 0.45, v == 1 ? r * 0.45 : -r * 0.35, r * 0.1, WithAlpha(Hex(0x6B4E3D), 0.6));
    }
}

// Five fixed spots, mirrored left to right on variant 1. Adding v also moves the colours along,
// and with four colours the fifth spot repeats the first one's.
void PatClown(cairo_t* cr, const SkinLook&, double r, int v) {
    const std::array<Rgba, 4> c{Hex(0xFF3B3B), Hex(0x2E86FF), Hex(0xFFD000), Hex(0x2ECC71)};
    const std::array<std::array<double, 2>, 5> at{{{-0.4, -0.4}, {0.42, -0.3}, {0.0, 0.1}, {-0.4, 0.5}, {0.45, 0.5}}};
    for (size_t i = 0; i < at.size(); ++i) {
        const double x = (v == 1 ? -at[i][0] : at[i][0]) * r;
        ShadedDot(cr, x, at[i][1] * r, r * 0.19, c[(i + static_cast<size_t>(v)) % c.size()]);
    }
}

// Body links alternate between a badge and a checked band. The head returns without drawing, as
// HeadCap dresses it.
void PatCop(cairo_t* cr, const SkinLook& k, double r, int v) {
    if (v == 1) {
        cairo_new_path(cr);
        cairo_rectangle(cr, -r, -r * 0.16, 2 * r, r * 0.32);
        SetColour(cr, Hex(0xFFFFFF));
        cairo_fill(cr);
        for (int i = -4; i <= 4; i += 2) {
            cairo_new_path(cr);
            // Squares are 0.16r wide in a band 0.32r high, which gives two rows. Moving the lower
            // square one step to the right of the upper one makes the check.
            cairo_rectangle(cr, i * r * 0.16, -r * 0.16, r * 0.16, r * 0.16);
            cairo_rectangle(cr, (i + 1) * r * 0.16, 0, r * 0.16, r * 0.16);
            SetColour(cr, k.second);
            cairo_fill(cr);
        }
        return;
    }
    if (v == 2) {
        return;
    }
    cairo_new_path(cr);
    StarPath(cr, 0, 0, r * 0.55, 6, 0.6);
    FillShaded(cr, k.accent, 0, 0, r * 0.55);
    SoftOutline(cr, k.accent, 2);
    cairo_new_path(cr);
    CirclePath(cr, 0, 0, r * 0.2);
    SetColour(cr, Darker(k.accent, 0.2));
    cairo_fill(cr);
}

// Two glowing traces run over the link, and s flips them front to back on alternate links.
void PatCyber(cairo_t* cr, const SkinLook& k, double r, int v) {
    cairo_new_path(cr);
    const double s = v == 1 ? -1 : 1;
    // Enters from the left edge, bends into the centre and leaves at the right. NeonPath uses up
    // the path, so the second trace has to be built afterwards.
    cairo_move_to(cr, -r, -r * 0.3 * s);
    cairo_line_to(cr, -r * 0.3, -r * 0.3 * s);
    cairo_line_to(cr, 0, 0);
    cairo_line_to(cr, r, 0);
    NeonPath(cr, k.second, r * 0.06);
    cairo_new_path(cr);
    cairo_move_to(cr, -r * 0.2, r);
    cairo_line_to(cr, -r * 0.2, r * 0.45 * s);
    cairo_line_to(cr, r * 0.35, r * 0.45 * s);
    cairo_line_to(cr, r * 0.35, -r * 0.6 * s);
    NeonPath(cr, k.accent, r * 0.06);
    Glow(cr, 0, 0, r * 0.22, k.second, 0.9);
    // Ends the second trace in a bright contact, so these coordinates must match its last point.
    Dot(cr, r * 0.35, -r * 0.6 * s, r * 0.08, Lighter(k.accent, 0.5));
}

// Two zigzag bands of nine points, r / 4 apart, with a light dot between them.
void PatZigzag(cairo_t* cr, const SkinLook& k, double r, int v) {
    for (int band = 0; band < 2; ++band) {
        const double y = (band == 0 ? -0.3 : 0.3) * r;
        cairo_new_path(cr);
        for (int i = 0; i <= 8; ++i) {
            const double x = -r + i * r / 4;
            // Adding v swaps peaks and dips, so bands on neighbouring links mirror each other.
            const double yy = y + ((i + v) % 2 == 0 ? -r * 0.14 : r * 0.14);
            i == 0 ? cairo_move_to(cr, x, yy) : cairo_line_to(cr, x, yy);
        }
        SetColour(cr, band == 0 ? k.second : k.accent);
        cairo_set_line_width(cr, r * 0.16);
        // The join is set explicitly because a round one left on the context by an earlier
        // NeonPath would blunt the tips.
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_stroke(cr);
    }
    Dot(cr, 0, 0, r * 0.09, Hex(0xFFF3D6));
}

// Plain links get a sash with a light front edge and alternate ones get wrappings. The head draws
// nothing here, since HeadBand ties its own band.
void PatNinja(cairo_t* cr, const SkinLook& k, double r, int v) {
    if (v == 0) {
        cairo_new_path(cr);
        cairo_rectangle(cr, -r, -r * 0.2, 2 * r, r * 0.4);
        SetColour(cr, k.second);
        cairo_fill(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, -r, -r * 0.2, 2 * r, r * 0.08);
        SetColour(cr, Lighter(k.second, 0.3));
        cairo_fill(cr);
    } else if (v == 1) {
        // Wrapped cloth: two crossing diagonals.
        Line(cr, -r, -r * 0.2, r, r * 0.6, r * 0.12, WithAlpha(Lighter(k.base, 0.18), 0.9));
        Line(cr, -r, r * 0.6, r, -r * 0.2, r * 0.12, WithAlpha(Lighter(k.base, 0.12), 0.9));
    }
}

// Eight paper facets fan out from the centre, followed by their creases. Variant 1 turns the fan
// by half a facet.
void PatOrigami(cairo_t* cr, const SkinLook& k, double r, int v) {
    const int n = 8;
    for (int i = 0; i < n; ++i) {
        const double a0 = (v == 1 ? kPi / n : 0) + i * 2 * kPi / n;
        const double a1 = a0 + 2 * kPi / n;
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        // The outer edges are straight chords. With corners at 1.3r, a chord's middle is still
        // about 1.2r out, so the facets cover the whole disc.
        cairo_line_to(cr, r * 1.3 * std::cos(a0), r * 1.3 * std::sin(a0));
        cairo_line_to(cr, r * 1.3 * std::cos(a1), r * 1.3 * std::sin(a1));
        cairo_close_path(cr);
        // Lights a facet by the direction of its middle. The sum reaches a full turn at 225
        // degrees, the upper left, where lit is 1; the opposite facet at 45 degrees gets 0.
        const double lit = 0.5 + 0.5 * std::cos((a0 + a1) / 2 + kPi * 0.75);
        SetColour(cr, Mix(Darker(k.second, 0.15), Lighter(k.second, 0.55), lit));
        cairo_fill(cr);
    }
    // Creases need a loop of their own: drawn with the facets, half of each line would be covered
    // by the next one.
    for (int i = 0; i < n; ++i) {
        const double a = (v == 1 ? kPi / n : 0) + i * 2 * kPi / n;
        Line(cr, 0, 0, r * std::cos(a), r * std::sin(a), 1.2, WithAlpha(Darker(k.second, 0.4), 0.5));
    }
}

// Alternate links are a belt with a buckle; the others, the head included, get five cross stripes
// 0.4r apart and 0.16r wide.
void PatPirate(cairo_t* cr, const SkinLook& k, double r, int v) {
    if (v == 1) {
        cairo_new_path(cr);
        cairo_rectangle(cr, -r, -r * 0.18, 2 * r, r * 0.36);
        SetColour(cr, Hex(0x2B1D14));
        cairo_fill(cr);
        cairo_new_path(cr);
        // The buckle is 0.48r high against a belt of 0.36r, so its frame shows above and below the
        // leather.
        RoundedRectPath(cr, -r * 0.2, -r * 0.24, r * 0.4, r * 0.48, r * 0.06);
        SetColour(cr, k.accent);
        cairo_set_line_width(cr, r * 0.1);
        cairo_stroke(cr);
        return;
    }
    for (int i = -2; i <= 2; ++i) {
        cairo_new_path(cr);
        cairo_rectangle(cr, -r, i * r * 0.4 - r * 0.08, 2 * r, r * 0.16);
        SetColour(cr, WithAlpha(k.second, 0.95));
        cairo_fill(cr);
    }
}

// Works like a stack: lettuce, meat, toppings, and last the near side of the shell, which hides
// the straight lower edge of the filling.
void PatTaco(cairo_t* cr, const SkinLook& k, double r, int v) {
    // Filling in the fold: lettuce, meat, tomato and cheese across the middle.
    cairo_new_path(cr);
    for (int i = 0; i <= 20; ++i) {
        const double x = -r + i * r / 10;
        // The lettuce edge jumps between -0.48r and -0.34r. Both stay in front of the meat, which
        // starts at -0.22r.
        const double y = -r * 0.38 + (i % 2 == 0 ? -r * 0.1 : r * 0.04);
        i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, r, r * 0.4);
    cairo_line_to(cr, -r, r * 0.4);
    cairo_close_path(cr);
    SetColour(cr, k.second);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, -r, -r * 0.22, 2 * r, r * 0.44);
    SetColour(cr, Hex(0x8B4A2B));
    cairo_fill(cr);
    Random rnd(static_cast<std::uint64_t>(91 + v));
    for (int i = 0; i < 6; ++i) {
        const double x = rnd.Uniform(-0.7, 0.7) * r;
        const double y = rnd.Uniform(-0.2, 0.2) * r;
        ShadedDot(cr, x, y, r * 0.11, i % 2 == 0 ? k.accent : Hex(0xFFD23F));
    }
    cairo_new_path(cr);
    // Starts at 0.3r while the lettuce reaches 0.4r, so the shell overlaps the filling and no gap
    // opens between them.
    cairo_rectangle(cr, -r, r * 0.3, 2 * r, r * 0.8);
    SetColour(cr, Darker(k.base, 0.08));
    cairo_fill(cr);
    Line(cr, -r, r * 0.3, r, r * 0.3, 2.5, Darker(k.base, 0.3));
    for (int i = 0; i < 5; ++i) {
        Dot(cr, -r * 0.6 + i * r * 0.3, r * 0.6, r * 0.05, WithAlpha(Darker(k.base, 0.3), 0.6));
    }
}

void PatToy(cairo_t* cr, const SkinLook& k, double r, int v) {
    // Alternate links are repainted in the second colour, and their studs follow it.
    if (v == 1) {
        cairo_new_path(cr);
        CirclePath(cr, 0, 0, r * 1.1);
        FillShaded(cr, k.second, 0, 0, r);
        cairo_new_path(cr);
    }
    const Rgba stud = v == 1 ? k.second : (v == 2 ? k.base : k.base);
    for (const double x : {-0.38, 0.38}) {
        for (const double y : {-0.38, 0.38}) {
            // The head leaves out the two front studs, which keeps its front free for the face.
            if (v == 2 && y < 0) {
                continue;
            }
            cairo_new_path(cr);
            // A darker copy 3 units further down gives the stud its height. The distance is fixed
            // and doesn't grow with r, as with the plain numbers used for thin line widths.
            CirclePath(cr, x * r, y * r + 3, r * 0.24);
            SetColour(cr, Darker(stud, 0.3));
            cairo_fill(cr);
            cairo_new_path(cr);
            CirclePath(cr, x * r, y * r, r * 0.24);
            FillShaded(cr, Lighter(stud, 0.1), x * r, y * r, r * 0.24);
            SoftOutline(cr, stud, 1.5);
        }
    }
}

// Ring, straps, rivets and boss are painted in that order: rivets lie on the ring's centre line at
// 0.8r and must cover the straps, and the boss covers the point where the straps cross.
void PatWarrior(cairo_t* cr, const SkinLook& k, double r, int v) {
    Ring(cr, r * 0.8, r * 0.14, Darker(k.base, 0.25));
    if (v == 1) {
        Line(cr, -r, -r, r, r, r * 0.2, k.second);
        Line(cr, -r, r, r, -r, r * 0.2, k.second);
    }
    Rivets(cr, r * 0.8, 8, r * 0.06, Lighter(k.base, 0.3), 0);
    if (v != 2) {
        ShadedDot(cr, 0, 0, r * 0.3, Lighter(k.base, 0.2));
    }
}

// Two racing stripes run the length of the link, from 0.12r to 0.32r on each side. Alternate links
// add a hexagonal plate with three dark lines over the gap.
void PatRacing(cairo_t* cr, const SkinLook& k, double r, int v) {
    for (const double x : {-0.22, 0.22}) {
        cairo_new_path(cr);
        cairo_rectangle(cr, x * r - r * 0.1, -r * 1.1, r * 0.2, r * 2.2);
        SetColour(cr, k.second);
        cairo_fill(cr);
    }
    if (v == 1) {
        cairo_new_path(cr);
        for (int i = 0; i < 6; ++i) {
            const double a = i * kPi / 3;
            i == 0 ? cairo_move_to(cr, r * 0.3 * std::cos(a), r * 0.3 * std::sin(a)) : cairo_line_to(cr, r * 0.3 * std::cos(a), r * 0.3 * std::sin(a));
        }
        cairo_close_path(cr);
        SetColour(cr, k.second);
        cairo_fill(cr);
        for (int i = -1; i <= 1; ++i) {
            Line(cr, -r * 0.2, i * r * 0.1, r * 0.2, i * r * 0.1, 2, Hex(0x555555));
        }
    }
}

// Stripes are 0.24r apart, and variant 1 moves them by half of that. Plain links then get a bow
// tie and alternate ones two buttons, while the head has stripes alone.
void PatGentleman(cairo_t* cr, const SkinLook& k, double r, int v) {
    for (int i = -4; i <= 4; ++i) {
        Line(cr, i * r * 0.24 + (v == 1 ? r * 0.12 : 0), -r, i * r * 0.24 + (v == 1 ? r * 0.12 : 0), r, 1.4,
             WithAlpha(k.second, 0.6));
    }
    if (v == 0) {
        // Bow tie.
        cairo_new_path(cr);
        // Both wings are closed triangles that meet at the origin in one path, so they are shaded
        // and outlined as one piece. The knot drawn afterwards covers the meeting point.
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, -r * 0.45, -r * 0.25);
        cairo_line_to(cr, -r * 0.45, r * 0.25);
        cairo_close_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, r * 0.45, -r * 0.25);
        cairo_line_to(cr, r * 0.45, r * 0.25);
        cairo_close_path(cr);
        FillShaded(cr, k.accent, 0, 0, r * 0.45);
        SoftOutline(cr, k.accent, 2);
        ShadedDot(cr, 0, 0, r * 0.11, Darker(k.accent, 0.2));
    } else if (v == 1) {
        ShadedDot(cr, 0, -r * 0.2, r * 0.08, Hex(0xE8D9A8));
        ShadedDot(cr, 0, r * 0.25, r * 0.08, Hex(0xE8D9A8));
    }
}

// Three tall ellipse outlines stand for the ribs. They are 0.55r apart with a half-width of 0.34r,
// so they cross one another like bulging segments.
void PatPumpkin(cairo_t* cr, const SkinLook& k, double r, int v) {
    for (const double x : {-0.55, 0.0, 0.55}) {
        cairo_new_path(cr);
        EllipsePath(cr, x * r + (v == 1 ? r * 0.05 : 0), 0, r * 0.34, r * 1.05);
        SetColour(cr, WithAlpha(Darker(k.base, 0.28), 0.8));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    }
    if (v == 1) {
        Glow(cr, 0, 0, r * 0.5, Hex(0xFFE08A), 0.35);
    }
}

// Plain links show one large gear and alternate ones two smaller gears that stand apart. The head
// gets just the ring of rivets, since HeadPipes gives it a gear.
void PatSteampunk(cairo_t* cr, const SkinLook& k, double r, int v) {
    if (v == 0) {
        Gear(cr, 0, 0, r * 0.55, 8, k.second, 0.2);
    } else if (v == 1) {
        Gear(cr, -r * 0.32, -r * 0.2, r * 0.36, 7, k.second, 0);
        Gear(cr, r * 0.36, r * 0.3, r * 0.3, 6, Lighter(k.second, 0.15), 0.4);
    }
    Rivets(cr, r * 0.84, 10, r * 0.05, k.accent, 0.1);
}

void PatBlade(cairo_t* cr, const SkinLook& k, double r, int v) {
    cairo_pattern_t* g = cairo_pattern_create_linear(-r, 0, r, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.55, 0.6, 0.66, 1);
    // The brightest stop and a much darker one sit close together at 0.45 and 0.55, so the tone
    // drops sharply at the middle and suggests a ridge. The steel rectangle hides the base colour
    // entirely within its bounds.
    cairo_pattern_add_color_stop_rgba(g, 0.45, 0.96, 0.98, 1.0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.55, 0.7, 0.75, 0.8, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.88, 0.9, 0.94, 1);
    cairo_set_source(cr, g);
    cairo_new_path(cr);
    cairo_rectangle(cr, -r * 1.1, -r * 1.1, r * 2.2, r * 2.2);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    Line(cr, 0, -r * 1.1, 0, r * 1.1, r * 0.12, WithAlpha(Darker(k.base, 0.35), 0.8));
    if (v == 1) {
        // A gold guard ring every other link.
        cairo_new_path(cr);
        RoundedRectPath(cr, -r * 1.1, -r * 0.16, r * 2.2, r * 0.32, r * 0.1);
        FillShaded(cr, k.accent, 0, 0, r);
        SoftOutline(cr, k.accent, 2);
        ShadedDot(cr, 0, 0, r * 0.16, Hex(0xC0392B));
    }
}

// ---- head decorations -----------------------------------------------------------------------

void HeadHorns(cairo_t* cr, const SkinLook& k, double r, bool over) {
    // over tells the two passes apart: false paints what lies beneath the head, true what lies on
    // top. A decoration returns at once in a pass it has no part in.
    if (over) {
        return;
    }
    for (const double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        // Traces the outer edge back to a tip at (0.75r, 1.05r), then the inner edge forward
        // again. The root lies within r, where the head covers it, and side mirrors the shape.
        cairo_move_to(cr, side * r * 0.5, r * 0.1);
        cairo_curve_to(cr, side * r * 0.9, r * 0.3, side * r * 1.0, r * 0.7, side * r * 0.75, r * 1.05);
        cairo_curve_to(cr, side * r * 0.7, r * 0.6, side * r * 0.5, r * 0.45, side * r * 0.25, r * 0.4);
        cairo_close_path(cr);
        FillShaded(cr, k.accent, side * r * 0.7, r * 0.6, r * 0.5);
        SoftOutline(cr, k.accent, 2);
    }
}

// The stalks start at -0.6r, beneath the head, and come out at the front. The knob is centred on
// the curve's end point, so the two must move together.
void HeadAntennae(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (over) {
        return;
    }
    for (const double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, side * r * 0.25, -r * 0.6);
        cairo_curve_to(cr, side * r * 0.3, -r * 0.95, side * r * 0.55, -r * 1.0, side * r * 0.62, -r * 1.05);
        SetColour(cr, Darker(k.base, 0.5));
        cairo_set_line_width(cr, 3.5);
        cairo_stroke(cr);
        ShadedDot(cr, side * r * 0.62, -r * 1.05, r * 0.12, k.second);
    }
}

void HeadBeak(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    cairo_new_path(cr);
    // The base is at -0.72r on the head and the tip at -1.12r, so the beak extends past the front
    // edge.
    cairo_move_to(cr, -r * 0.28, -r * 0.72);
    cairo_line_to(cr, 0, -r * 1.12);
    cairo_line_to(cr, r * 0.28, -r * 0.72);
    cairo_close_path(cr);
    FillShaded(cr, k.accent, 0, -r * 0.85, r * 0.3);
    SoftOutline(cr, k.accent, 2);
    // A tuft of head feathers.
    for (const double x : {-0.15, 0.0, 0.15}) {
        cairo_new_path(cr);
        // The outer feathers sit 0.06r further forward than the middle one: 0.15 * 0.4r off 0.35r
        // gives 0.29r. That arches the tuft.
        EllipsePath(cr, x * r, r * 0.35 - std::abs(x) * r * 0.4, r * 0.09, r * 0.22);
        SetColour(cr, k.second);
        cairo_fill(cr);
    }
}

void HeadSkull(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    // Nose hole and teeth at the front.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -r * 0.45);
    cairo_line_to(cr, -r * 0.1, -r * 0.3);
    cairo_line_to(cr, r * 0.1, -r * 0.3);
    cairo_close_path(cr);
    SetColour(cr, Darker(k.second, 0.8));
    cairo_fill(cr);
    for (int i = -2; i <= 2; ++i) {
        cairo_new_path(cr);
        // Teeth are 0.12r wide and 0.15r apart, which leaves gaps of 0.03r between them.
        RoundedRectPath(cr, i * r * 0.15 - r * 0.06, -r * 0.9, r * 0.12, r * 0.17, 2);
        SetColour(cr, Hex(0xFFFFFF));
        cairo_fill_preserve(cr);
        SetColour(cr, Darker(k.second, 0.5));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    Line(cr, r * 0.2, r * 0.2, r * 0.45, r * 0.55, 2, Darker(k.second, 0.4));
}

void HeadGhost(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (over) {
        return;
    }
    for (int i = -2; i <= 2; ++i) {
        cairo_new_path(cr);
        // Lobes are 0.4r wide and 0.3r apart, so they overlap. They are filled one by one at 0.6
        // alpha, which raises the overlaps to 0.84 and makes the hem look like folds.
        EllipsePath(cr, i * r * 0.3, r * 0.85, r * 0.2, r * 0.3);
        SetColour(cr, WithAlpha(Lighter(k.base, 0.3), 0.6));
        cairo_fill(cr);
    }
}

void HeadClown(cairo_t* cr, const SkinLook& k, double r, bool over) {
    // Uses both passes: curls of hair go beneath the head, so their inner halves are hidden, and
    // the red nose goes on top.
    if (!over) {
        for (const double side : {-1.0, 1.0}) {
            for (int i = 0; i < 3; ++i) {
                ShadedDot(cr, side * r * 0.85, -r * 0.05 + i * r * 0.28, r * 0.24, Hex(i % 2 == 0 ? 0xFF7A00 : 0xFF3B3B));
            }
        }
        return;
    }
    ShadedDot(cr, 0, -r * 0.82, r * 0.22, Hex(0xFF2D2D));
    (void)k;
}

void HeadCap(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    cairo_new_path(cr);
    EllipsePath(cr, 0, r * 0.38, r * 0.82, r * 0.62);
    FillShaded(cr, Darker(k.base, 0.25), 0, r * 0.38, r * 0.8);
    SoftOutline(cr, k.base, 2);
    cairo_new_path(cr);
    // The dark peak is painted after the crown because it covers the crown's front edge, which is
    // at -0.24r.
    EllipsePath(cr, 0, -r * 0.12, r * 0.7, r * 0.22);
    SetColour(cr, Hex(0x0E1A3D));
    cairo_fill(cr);
    cairo_new_path(cr);
    StarPath(cr, 0, r * 0.2, r * 0.2, 5, 0.5);
    FillShaded(cr, k.accent, 0, r * 0.2, r * 0.2);
    // Siren lights.
    ShadedDot(cr, -r * 0.25, r * 0.6, r * 0.12, Hex(0xFF3030));
    ShadedDot(cr, r * 0.25, r * 0.6, r * 0.12, Hex(0x3A7BFF));
}

void HeadFeather(cairo_t* cr, const SkinLook& k, double r, bool over) {
    // The beaded band crosses the top of the head, while the feathers belong to the pass beneath
    // it, so their quills vanish under the head.
    if (over) {
        cairo_new_path(cr);
        cairo_rectangle(cr, -r * 0.9, r * 0.05, r * 1.8, r * 0.18);
        SetColour(cr, k.accent);
        cairo_fill(cr);
        for (int i = -3; i <= 3; ++i) {
            Dot(cr, i * r * 0.22, r * 0.14, r * 0.05, k.second);
        }
        return;
    }
    for (const double side : {-0.3, 0.3}) {
        cairo_new_path(cr);
        EllipsePath(cr, side * r, r * 0.95, r * 0.16, r * 0.5);
        FillShaded(cr, Hex(0xFFF7E6), side * r, r * 0.95, r * 0.5);
        SoftOutline(cr, Hex(0xD8C8A8), 1.5);
        cairo_new_path(cr);
        // The coloured tip ends at 1.45r, the same point as the feather itself (0.95r + 0.5r), so
        // changing one length means changing the other.
        EllipsePath(cr, side * r, r * 1.28, r * 0.16, r * 0.17);
        SetColour(cr, k.accent);
        cairo_fill(cr);
    }
}

void HeadBand(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        // Band tails flutter behind the head.
        for (const double side : {-1.0, 1.0}) {
            cairo_new_path(cr);
            // Tails begin at 0.4r, hidden by the head, and come out at 1.2r, so they seem tied on
            // behind it.
            cairo_move_to(cr, side * r * 0.3, r * 0.4);
            cairo_curve_to(cr, side * r * 0.5, r * 0.8, side * r * 0.2, r * 1.0, side * r * 0.45, r * 1.2);
            SetColour(cr, k.second);
            cairo_set_line_width(cr, r * 0.16);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        }
        return;
    }
    cairo_new_path(cr);
    cairo_rectangle(cr, -r * 1.1, -r * 0.52, r * 2.2, r * 0.34);
    SetColour(cr, k.second);
    cairo_fill(cr);
    ShadedDot(cr, 0, r * 0.35, r * 0.13, Darker(k.second, 0.2));
}

void HeadPirate(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    // Bandana over the back of the head, its knot, and an eye patch.
    cairo_new_path(cr);
    // The arc from 0 to kPi is the back half of the circle. Closing the path adds the straight
    // edge across the head.
    cairo_arc(cr, 0, r * 0.05, r * 0.92, 0, kPi);
    cairo_close_path(cr);
    FillShaded(cr, Hex(0xD62828), 0, r * 0.4, r * 0.8);
    SoftOutline(cr, Hex(0xD62828), 2);
    for (int i = -2; i <= 2; ++i) {
        // The outer dots move forward by 0.05r a step, from 0.4r in the middle to 0.3r at the
        // ends, to follow the curve of the cloth.
        Dot(cr, i * r * 0.3, r * 0.4 + std::abs(i) * -r * 0.05, r * 0.06, Hex(0xFFFFFF));
    }
    ShadedDot(cr, r * 0.55, r * 0.72, r * 0.15, Hex(0xB81E1E));
    cairo_new_path(cr);
    EllipsePath(cr, r * 0.42, -r * 0.4, r * 0.22, r * 0.2);
    SetColour(cr, Hex(0x151515));
    cairo_fill(cr);
    // The strap crosses x = 0.42r at about -0.51r, inside the patch, which spans -0.6r to -0.2r.
    // Moving one means moving the other.
    Line(cr, -r * 0.9, -r * 0.05, r * 0.95, -r * 0.7, 2.5, Hex(0x151515));
    (void)k;
}

void HeadHelmet(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    cairo_new_path(cr);
    // The crest is a narrow ridge from -0.6r to 1.1r, so it runs out past the back of the head.
    // Six short ribs, 0.22r apart, cross it.
    EllipsePath(cr, 0, r * 0.25, r * 0.2, r * 0.85);
    FillShaded(cr, k.second, 0, r * 0.25, r * 0.6);
    SoftOutline(cr, k.second, 2);
    for (int i = -2; i <= 3; ++i) {
        Line(cr, -r * 0.12, i * r * 0.22 + r * 0.2, r * 0.12, i * r * 0.22 + r * 0.2, 1.5,
             Darker(k.second, 0.3));
    }
}

void HeadCar(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    // Windscreen and grille.
    cairo_new_path(cr);
    RoundedRectPath(cr, -r * 0.55, -r * 0.05, r * 1.1, r * 0.45, r * 0.15);
    // The gradient uses the same range as the glass, -0.05r to 0.4r, so the light tone falls on
    // its front edge and the dark one on its back edge.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, -r * 0.05, 0, r * 0.4);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.35, 0.55, 0.75, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.1, 0.15, 0.25, 1);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    Line(cr, -r * 0.35, -r * 0.02, -r * 0.1, r * 0.35, 2, {1, 1, 1, 0.5});
    for (int i = -2; i <= 2; ++i) {
        Line(cr, i * r * 0.12, -r * 0.98, i * r * 0.12, -r * 0.84, 2.5, k.second);
    }
}

void HeadTopHat(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    // Seen from above, a top hat is a wide brim round a crown with its band.
    cairo_new_path(cr);
    EllipsePath(cr, 0, r * 0.5, r * 0.72, r * 0.5);
    FillShaded(cr, Hex(0x222222), 0, r * 0.5, r * 0.7);
    SoftOutline(cr, Hex(0x222222), 2);
    cairo_new_path(cr);
    // The band's stroke covers 0.315r to 0.405r, and the crown of 0.3r drawn afterwards fits
    // inside it.
    CirclePath(cr, 0, r * 0.48, r * 0.36);
    SetColour(cr, Hex(0xB3202A));
    cairo_set_line_width(cr, r * 0.09);
    cairo_stroke(cr);
    ShadedDot(cr, 0, r * 0.48, r * 0.3, Hex(0x3A3A3A));
    // Moustache.
    for (const double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, -r * 0.72);
        cairo_curve_to(cr, side * r * 0.2, -r * 0.9, side * r * 0.45, -r * 0.85, side * r * 0.55, -r * 0.65);
        cairo_curve_to(cr, side * r * 0.4, -r * 0.72, side * r * 0.2, -r * 0.65, 0, -r * 0.65);
        cairo_close_path(cr);
        SetColour(cr, Hex(0x3B2A1E));
        cairo_fill(cr);
    }
    // Monocle over the right eye.
    cairo_new_path(cr);
    CirclePath(cr, r * 0.42, -r * 0.35, r * 0.26);
    SetColour(cr, k.accent);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The cord starts close to the monocle's rim, so it has to move with the lens.
    Line(cr, r * 0.62, -r * 0.22, r * 0.75, r * 0.15, 1.5, k.accent);
}

void HeadStem(cairo_t* cr, const SkinLook& k, double r, bool over) {
    // The vine trails out from beneath the head, and the stalk and grin go on top in the other
    // pass.
    if (!over) {
        cairo_new_path(cr);
        cairo_move_to(cr, r * 0.1, r * 0.7);
        cairo_curve_to(cr, r * 0.4, r * 0.9, r * 0.8, r * 0.8, r * 0.9, r * 1.0);
        SetColour(cr, Hex(0x3E8E41));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        return;
    }
    cairo_new_path(cr);
    RoundedRectPath(cr, -r * 0.1, r * 0.45, r * 0.2, r * 0.42, 4);
    FillShaded(cr, Hex(0x5B8C2A), 0, r * 0.6, r * 0.3);
    SoftOutline(cr, Hex(0x5B8C2A), 2);
    // Carved grin at the front.
    cairo_new_path(cr);
    cairo_move_to(cr, -r * 0.45, -r * 0.62);
    // Seven points 0.15r apart alternate between -0.62r and -0.75r to make the teeth. The first
    // equals the starting point, and the last reaches 0.45r, opposite it.
    for (int i = 0; i <= 6; ++i) {
        cairo_line_to(cr, -r * 0.45 + i * r * 0.15, (i % 2 == 0 ? -r * 0.62 : -r * 0.75));
    }
    cairo_line_to(cr, r * 0.4, -r * 0.82);
    cairo_line_to(cr, -r * 0.4, -r * 0.82);
    cairo_close_path(cr);
    SetColour(cr, Hex(0xFFD34D));
    cairo_fill(cr);
    (void)k;
}

// One rod runs across the head with a single gear behind it, both on top of the head.
void HeadPipes(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    Line(cr, -r * 0.9, -r * 0.35, r * 0.9, -r * 0.35, r * 0.14, Hex(0x5A3A1E));
    Gear(cr, r * 0.15, r * 0.45, r * 0.28, 7, k.second, 0.3);
}

void HeadTip(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (over) {
        return;
    }
    // The crossguard behind the blade tip.
    cairo_new_path(cr);
    // At 2.1r the guard is wider than the head it is painted beneath, so its ends show on both
    // sides.
    RoundedRectPath(cr, -r * 1.05, r * 0.55, r * 2.1, r * 0.28, r * 0.12);
    FillShaded(cr, k.accent, 0, r * 0.7, r);
    SoftOutline(cr, k.accent, 2);
    ShadedDot(cr, 0, r * 0.69, r * 0.17, Hex(0x2E86FF));
}

void HeadShell(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (over) {
        return;
    }
    // The front of the shell peeks out behind the turtle's head.
    cairo_new_path(cr);
    // The arc from kPi to 2 * kPi is the front half of a circle centred at 1.05r, so the shell's
    // front edge reaches 0.1r under the head and its flat side faces the body.
    cairo_arc(cr, 0, r * 1.05, r * 0.95, kPi, 2 * kPi);
    cairo_close_path(cr);
    FillShaded(cr, k.base, 0, r * 1.05, r);
    SoftOutline(cr, k.base, 2.5);
}

void HeadOrigami(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    // Folded ears like a paper fox.
    for (const double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, side * r * 0.3, r * 0.1);
        cairo_line_to(cr, side * r * 0.75, r * 0.55);
        cairo_line_to(cr, side * r * 0.25, r * 0.6);
        cairo_close_path(cr);
        SetColour(cr, Darker(k.second, 0.2));
        cairo_fill(cr);
    }
}

void HeadToy(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    // A wind-up key on the back.
    Line(cr, 0, r * 0.55, 0, r * 0.9, r * 0.1, Hex(0xB0B7BF));
    for (const double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        // The two wings are centred 0.2r either side of the shaft and are 0.2r in half-width, so
        // they just meet over it.
        EllipsePath(cr, side * r * 0.2, r * 0.95, r * 0.2, r * 0.12);
        FillShaded(cr, Hex(0xC9CED6), side * r * 0.2, r * 0.95, r * 0.2);
        SoftOutline(cr, Hex(0xC9CED6), 1.5);
    }
    (void)k;
}

void HeadCyber(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    cairo_new_path(cr);
    // An open bent line; NeonPath strokes it and leaves the path empty.
    cairo_move_to(cr, -r * 0.5, r * 0.3);
    cairo_line_to(cr, -r * 0.2, r * 0.6);
    cairo_line_to(cr, r * 0.3, r * 0.6);
    NeonPath(cr, k.accent, r * 0.05);
}

void HeadZombie(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    Line(cr, -r * 0.3, r * 0.3, r * 0.4, r * 0.45, 2.5, k.accent);
    for (int i = 0; i < 4; ++i) {
        const double x = -r * 0.2 + i * r * 0.18;
        // Each tick sits 0.04r further back than the last, which follows the slant of the scar.
        Line(cr, x, r * 0.28 + i * r * 0.04, x, r * 0.46 + i * r * 0.04, 2.5, k.accent);
    }
}

void HeadDonut(cairo_t* cr, const SkinLook&, double r, bool over) {
    if (!over) {
        return;
    }
    ShadedDot(cr, 0, r * 0.45, r * 0.18, Hex(0xE63946));  // a cherry on top
    Line(cr, 0, r * 0.35, r * 0.2, r * 0.05, 2, Hex(0x2D6A4F));
}

void HeadPizza(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    cairo_new_path(cr);
    // The crust lies round the back of the head. Its stroke covers 0.74r to 0.98r from a centre at
    // 0.15r, so it reaches 1.13r behind.
    cairo_arc(cr, 0, r * 0.15, r * 0.86, 0.1 * kPi, 0.9 * kPi);
    SetColour(cr, Darker(k.base, 0.1));
    cairo_set_line_width(cr, r * 0.24);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void HeadWaves(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(cr);
        // Three arcs share a centre at 0.9r with radii of 0.25r, 0.45r and 0.65r, so they spread
        // like ripples towards the front.
        cairo_arc(cr, 0, r * 0.9, r * (0.25 + i * 0.2), 1.15 * kPi, 1.85 * kPi);
        SetColour(cr, WithAlpha(k.second, 0.7));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    }
}

void HeadStars(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    cairo_new_path(cr);
    StarPath(cr, 0, r * 0.4, r * 0.2, 5, 0.45);
    SetColour(cr, k.accent);
    cairo_fill(cr);
}

void HeadShield(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    cairo_new_path(cr);
    // Stops just short of a half circle at both ends, so the bright rim stays at the back of the
    // head.
    cairo_arc(cr, 0, r * 0.2, r * 0.8, 0.05 * kPi, 0.95 * kPi);
    SetColour(cr, WithAlpha(Lighter(k.base, 0.4), 0.9));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

void HeadSpikes(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (over) {
        return;
    }
    for (int i = -2; i <= 2; ++i) {
        // Fans five spikes around the back, about 26 degrees apart and up to 52 degrees to either
        // side. A base spans 0.5 radians against a step of 0.45, so neighbours overlap and leave
        // no gap.
        const double a = kPi / 2 + i * 0.45;
        cairo_new_path(cr);
        cairo_move_to(cr, std::cos(a) * r * 1.3, std::sin(a) * r * 1.3);
        cairo_line_to(cr, std::cos(a - 0.25) * r * 0.8, std::sin(a - 0.25) * r * 0.8);
        cairo_line_to(cr, std::cos(a + 0.25) * r * 0.8, std::sin(a + 0.25) * r * 0.8);
        cairo_close_path(cr);
        FillShaded(cr, k.accent, 0, r, r * 0.4);
        SoftOutline(cr, k.accent, 2);
    }
}

void HeadTaco(cairo_t* cr, const SkinLook& k, double r, bool over) {
    if (!over) {
        return;
    }
    for (const double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        EllipsePath(cr, side * r * 0.35, r * 0.45, r * 0.2, r * 0.12);
        SetColour(cr, k.second);
        cairo_fill(cr);
    }
}

// One row per skin: name, three colours, body painter, head painter, rim painter, eye style, then
// optionally a head shape and a separate head colour. The rim entry is often nullptr, so it must
// be tested before a call. The size is written out, so adding a row means raising 30. Hex is an
// ordinary function, so the rows are filled at start-up and static initialisers elsewhere can't
// count on them.
const std::array<SkinLook, 30> kLooks{{
    {"armourd", Hex(0x8F9DB0), Hex(0x5D6B7E), Hex(0xE9C46A), PatArmour, HeadShield, nullptr, EyeStyle::Angry},
    {"astral", Hex(0x2B1B5E), Hex(0xB44DFF), Hex(0x4DD6FF), PatAstral, HeadStars, nullptr, EyeStyle::Glow},
    {"caterpillar", Hex(0x8BD346), Hex(0xFFE066), Hex(0x2F4F1F), PatCaterpillar, HeadAntennae, RimFeet, EyeStyle::Round},
    {"donut", Hex(0xE3A857), Hex(0xFF7EB6), Hex(0xFFFFFF), PatDonut, HeadDonut, nullptr, EyeStyle::Round},
    {"green", Hex(0x3DBE4B), Hex(0xB9F18C), Hex(0x1E6B28), PatGreen, HeadWaves, nullptr, EyeStyle::Round},
    {"jormungundr", Hex(0x1F6F6B), Hex(0x134744), Hex(0xF4C542), PatJormungandr, HeadHorns, nullptr, EyeStyle::Angry},
    {"lava", Hex(0x3A2626), Hex(0xFF7B1C), Hex(0xFFE066), PatLava, HeadHorns, nullptr, EyeStyle::Glow},
    {"lazy_bird", Hex(0xFFD23F), Hex(0xF4A524), Hex(0xFF8C1A), PatFeathers, HeadBeak, nullptr, EyeStyle::Sleepy},
    {"pizza", Hex(0xE8A84C), Hex(0xD8432F), Hex(0xB5261E), PatPizza, HeadPizza, nullptr, EyeStyle::Round, HeadShape::Pointed},
    {"rainbow", Hex(0xFFFFFF), Hex(0xFFFFFF), Hex(0xFFFFFF), PatRainbow, HeadWaves, nullptr, EyeStyle::Round},
    {"skeleton", Hex(0x34343F), Hex(0xF3EDDC), Hex(0xF3EDDC), PatSkeleton, HeadSkull, nullptr, EyeStyle::Socket, HeadShape::Oval, Hex(0xF3EDDC)},
    {"spectral", Hex(0xA8F0FF, 0.78), Hex(0xE6FCFF), Hex(0x7DF9FF), PatSpectral, HeadGhost, nullptr, EyeStyle::Glow},
    {"spiky", Hex(0x7B3FBF), Hex(0x4A2380), Hex(0xE4D3FF), PatDotsDark, HeadSpikes, RimSpikes, EyeStyle::Angry},
    {"turtle", Hex(0x4F8A3A), Hex(0x2E5A22), Hex(0x8B5A2B), PatTurtle, HeadShell, nullptr, EyeStyle::Round, HeadShape::Oval, Hex(0xA6CF72)},
    {"zombie", Hex(0x8FB36A), Hex(0x6E8F7A), Hex(0x3A2E2A), PatZombie, HeadZombie, nullptr, EyeStyle::Sleepy},
    {"clown", Hex(0xFFFFFF), Hex(0xFF3B3B), Hex(0x2E86FF), PatClown, HeadClown, nullptr, EyeStyle::Round},
    {"cop", Hex(0x1E3A8A), Hex(0x1E3A8A), Hex(0xF2C230), PatCop, HeadCap, nullptr, EyeStyle::Angry},
    {"cyberpunk", Hex(0x15122B), Hex(0xFF2BD6), Hex(0x21F5FF), PatCyber, HeadCyber, nullptr, EyeStyle::Visor},
    {"native_brave", Hex(0xC68642), Hex(0x1FB5A8), Hex(0xC0392B), PatZigzag, HeadFeather, nullptr, EyeStyle::Round},
    {"ninja", Hex(0x1C1C22), Hex(0xD7263D), Hex(0xFFFFFF), PatNinja, HeadBand, nullptr, EyeStyle::Angry},
    {"origami", Hex(0xF7F3EA), Hex(0x8EC9EA), Hex(0x3D5A80), PatOrigami, HeadOrigami, nullptr, EyeStyle::Button},
    {"pirate", Hex(0xF2EFE6), Hex(0x22304A), Hex(0xF4C542), PatPirate, HeadPirate, nullptr, EyeStyle::Angry},
    {"taco", Hex(0xF2C45A), Hex(0x6CC04A), Hex(0xE63946), PatTaco, HeadTaco, nullptr, EyeStyle::Round},
    {"toy", Hex(0xE63946), Hex(0xFFC300), Hex(0x1D4ED8), PatToy, HeadToy, nullptr, EyeStyle::Button},
    {"warrior", Hex(0xB87333), Hex(0x8E1B1B), Hex(0xE9C46A), PatWarrior, HeadHelmet, nullptr, EyeStyle::Angry},
    {"lamborghini", Hex(0xFFC300), Hex(0x1A1A1A), Hex(0xFFFFFF), PatRacing, HeadCar, nullptr, EyeStyle::Headlights, HeadShape::Pointed},
    {"mr_snake", Hex(0x2F6B3A), Hex(0x9BD49F), Hex(0xC9A227), PatGentleman, HeadTopHat, nullptr, EyeStyle::Round},
    {"pumpkin", Hex(0xF77F00), Hex(0xC75A00), Hex(0xFFD34D), PatPumpkin, HeadStem, nullptr, EyeStyle::Carved},
    {"steampunk", Hex(0xC9A227), Hex(0xB5651D), Hex(0x7A4A1E), PatSteampunk, HeadPipes, nullptr, EyeStyle::Goggles},
    {"sword", Hex(0xC9D1D9), Hex(0x8C96A3), Hex(0xE0B33A), PatBlade, HeadTip, nullptr, EyeStyle::Angry, HeadShape::Pointed},
}};

}  // namespace

// The span is a view of the table and owns nothing. The table lives as long as the program, so
// callers may keep the span, and the rows come in the order written above.
std::span<const SkinLook> SkinLooks() { return kLooks; }

}  // namespace sa::baker
