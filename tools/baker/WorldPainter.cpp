/*
 * Draws the world art with cairo: food, critters, ground tiles, walls and small effects. Shape
 * helpers at the top serve the drawing functions, which paint onto the context they are handed.
 * The public methods then walk the name lists, or a fixed sequence for walls and effects, and
 * collect the finished sprites. A food, critter or ground name needs a drawing function under the
 * same key, or the lookup throws. Random details come from generators local to a drawing and
 * started with fixed seeds, so changing the number of draws in one picture leaves the others
 * alone.
 */
#include "WorldPainter.h"

#include "Paint.h"

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <stdexcept>
#include <string>

namespace sa::baker {

namespace {

constexpr double kPi = std::numbers::pi;
// Food and critter art uses literal coordinates around (0, 0), up to about 30 and 47 units out, so
// it does not follow a change of these two sizes. The ground painters do compute their extent from
// kGroundSize.
constexpr int kFoodSize = 64;
constexpr int kCritterSize = 96;
constexpr int kGroundSize = 256;

using Draw = std::function<void(cairo_t*)>;

// Draws a leaf with its base at (x, y) and its tip len away. Angle 0 points right and, as y grows
// downwards, positive angles turn clockwise, so -kPi / 2 points up. The two curves mirror each
// other and bulge about a fifth of len to each side. Save and restore keep the move and turn from
// reaching the caller's later shapes.
void Leaf(cairo_t* cr, double x, double y, double len, double angle, const Rgba& c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, len * 0.4, -len * 0.35, len * 0.8, -len * 0.2, len, 0);
    cairo_curve_to(cr, len * 0.8, len * 0.2, len * 0.4, len * 0.35, 0, 0);
    cairo_close_path(cr);
    FillShaded(cr, c, len * 0.5, 0, len * 0.5);
    SoftOutline(cr, c, 1.5);
    cairo_restore(cr);
}

void Seeds(cairo_t* cr, double r, int n, const Rgba& c, std::uint64_t seed) {
    Random rnd(seed);
    for (int i = 0; i < n; ++i) {
        const double a = rnd.Uniform(0, 2 * kPi);
        const double d = rnd.Uniform(0.2, 0.75) * r;
        cairo_new_path(cr);
        EllipsePath(cr, d * std::cos(a), d * std::sin(a), 1.6, 2.4);
        SetColour(cr, c);
        cairo_fill(cr);
    }
}

// Paints a soft disc around the origin. The gradient starts at 0.4 of r and cairo extends its
// first stop inwards, so for r = 26 the opacity stays 0.55 out to 10.4 and then fades to zero at
// 26. Call it before the solid shape, or the glow covers it.
void Halo(cairo_t* cr, double r, const Rgba& c) {
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, r * 0.4, 0, 0, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_new_path(cr);
    CirclePath(cr, 0, 0, r);
    cairo_fill(cr);
    // The context holds its own reference to the pattern once it is the source, so this gives up
    // just the local one.
    cairo_pattern_destroy(g);
}

// Draws a regular polygon with one corner at the top, then lines from the centre to the corners as
// facets. With 6 sides the corners sit 60 degrees apart, starting at -90.
void Gem(cairo_t* cr, double r, const Rgba& c, int sides) {
    cairo_new_path(cr);
    for (int i = 0; i < sides; ++i) {
        const double a = -kPi / 2 + i * 2 * kPi / sides;
        i == 0 ? cairo_move_to(cr, r * std::cos(a), r * std::sin(a)) : cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
    }
    cairo_close_path(cr);
    FillShaded(cr, c, 0, 0, r);
    SoftOutline(cr, c, 2);
    cairo_new_path(cr);
    // The angle formula must match the outline loop above, otherwise the facet lines miss the
    // corners. Each cairo_move_to starts a separate line, so one stroke draws the whole fan.
    for (int i = 0; i < sides; ++i) {
        const double a = -kPi / 2 + i * 2 * kPi / sides;
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
    }
    SetColour(cr, WithAlpha(Lighter(c, 0.5), 0.5));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    Gloss(cr, 0, 0, r, 0.5);
}

// Maps "zone/kind" to the function that paints it. The table is built on the first call and shared
// afterwards. Food() forms its keys from FoodZones(), so a new kind needs an entry here as well;
// an entry that no zone lists is never drawn.
const std::map<std::string, Draw, std::less<>>& FoodArt() {
    static const std::map<std::string, Draw, std::less<>> art{
        {"lava/chili", [](cairo_t* cr) {
             cairo_new_path(cr);
             cairo_move_to(cr, -4, -14);
             cairo_curve_to(cr, 14, -16, 18, 6, 6, 22);
             cairo_curve_to(cr, 2, 10, -10, 2, -4, -14);
             FillShaded(cr, Hex(0xE52B2B), 4, 2, 18);
             SoftOutline(cr, Hex(0xE52B2B), 2);
             // An angle of -2.6 points left and up, so the leaf runs from the stem end at (-4,
             // -14) to about (-12.6, -19.2).
             Leaf(cr, -4, -14, 10, -2.6, Hex(0x3FA34D));
             cairo_new_path(cr);
             Gloss(cr, 6, 0, 12, 0.5);
         }},
        {"lava/ember", [](cairo_t* cr) {
             Halo(cr, 26, Hex(0xFF8A1E));
             Ball(cr, 0, 0, 15, Hex(0xFF6A00), 2);
             cairo_new_path(cr);
             StarPath(cr, 0, 0, 9, 5, 0.45);
             SetColour(cr, Hex(0xFFE066));
             cairo_fill(cr);
         }},
        {"lava/dragonfruit", [](cairo_t* cr) {
             cairo_new_path(cr);
             EllipsePath(cr, 0, 2, 16, 19);
             FillShaded(cr, Hex(0xE8328B), 0, 2, 19);
             SoftOutline(cr, Hex(0xE8328B), 2);
             // Six leaves sit 60 degrees apart on an ellipse just inside the fruit's edge, each
             // turned 0.6 back from pointing straight out, which gives them all the same sweep.
             // The first is at (12, 2) with angle -0.6.
             for (int i = 0; i < 6; ++i) {
                 Leaf(cr, std::cos(i * kPi / 3) * 12, 2 + std::sin(i * kPi / 3) * 14, 9, i * kPi / 3 - 0.6, Hex(0x9BD447));
             }
             cairo_new_path(cr);
             Gloss(cr, 0, 2, 16, 0.45);
         }},
        {"snow/ice_crystal", [](cairo_t* cr) {
             Halo(cr, 26, Hex(0xBDEBFF));
             Gem(cr, 18, Hex(0x7FD6FF), 6);
         }},
        {"snow/blueberry", [](cairo_t* cr) {
             Ball(cr, -7, 5, 11, Hex(0x3D5BD9), 2);
             Ball(cr, 8, 6, 10, Hex(0x4A66E0), 2);
             Ball(cr, 0, -8, 11, Hex(0x3551C9), 2);
             // These points repeat the centres of the three berries above, so a berry and its star
             // have to be moved together.
             for (const auto& [x, y] : {std::pair{-7.0, 5.0}, {8.0, 6.0}, {0.0, -8.0}}) {
                 cairo_new_path(cr);
                 StarPath(cr, x, y, 3.5, 5, 0.5);
                 SetColour(cr, Hex(0x1F2E73));
                 cairo_fill(cr);
             }
         }},
        {"snow/popsicle", [](cairo_t* cr) {
             // The stick goes first and the body covers its top: the stick spans y 6 to 24 and the
             // body -22 to 10, an overlap of 4 units that hides the joint.
             cairo_new_path(cr);
             RoundedRectPath(cr, -3, 6, 6, 18, 3);
             SetColour(cr, Hex(0xE2B77A));
             cairo_fill(cr);
             cairo_new_path(cr);
             RoundedRectPath(cr, -12, -22, 24, 32, 11);
             FillShaded(cr, Hex(0xFF8FB8), 0, -6, 18);
             SoftOutline(cr, Hex(0xFF8FB8), 2);
             cairo_new_path(cr);
             RoundedRectPath(cr, -12, -22, 24, 12, 11);
             SetColour(cr, Hex(0xFFF1F6));
             cairo_fill(cr);
             cairo_new_path(cr);
             Gloss(cr, 0, -6, 14, 0.4);
         }},
        {"desert/cactus_fruit", [](cairo_t* cr) {
             cairo_new_path(cr);
             EllipsePath(cr, 0, 3, 15, 18);
             FillShaded(cr, Hex(0xD63A6A), 0, 3, 18);
             SoftOutline(cr, Hex(0xD63A6A), 2);
             Seeds(cr, 15, 9, Hex(0xFFE3A3), 7);
             cairo_new_path(cr);
             EllipsePath(cr, 0, -15, 7, 4);
             SetColour(cr, Hex(0x7CB342));
             cairo_fill(cr);
             cairo_new_path(cr);
             Gloss(cr, 0, 3, 15, 0.4);
         }},
        {"desert/dates", [](cairo_t* cr) {
             // Each date is drawn upright around its own origin and then placed by the transform.
             // Without the save and restore the moves and turns would add up from one date to the
             // next. The middle one comes last, so it lies on top of the pair tilted by 0.4 to
             // either side.
             for (const auto& [x, y, a] : {std::tuple{-8.0, 2.0, -0.4}, {8.0, 2.0, 0.4}, {0.0, -6.0, 0.0}}) {
                 cairo_save(cr);
                 cairo_translate(cr, x, y);
                 cairo_rotate(cr, a);
                 cairo_new_path(cr);
                 EllipsePath(cr, 0, 0, 8, 14);
                 FillShaded(cr, Hex(0x8B4513), 0, 0, 14);
                 SoftOutline(cr, Hex(0x8B4513), 1.5);
                 cairo_new_path(cr);
                 Gloss(cr, 0, 0, 9, 0.4);
                 cairo_restore(cr);
             }
         }},
        {"desert/amber", [](cairo_t* cr) {
             Halo(cr, 26, Hex(0xFFC04D));
             Gem(cr, 17, Hex(0xF29E1F), 8);
         }},
        {"grass/apple", [](cairo_t* cr) {
             cairo_new_path(cr);
             cairo_move_to(cr, 0, -12);
             cairo_curve_to(cr, 16, -22, 26, 4, 10, 18);
             cairo_curve_to(cr, 5, 22, -5, 22, -10, 18);
             cairo_curve_to(cr, -26, 4, -16, -22, 0, -12);
             FillShaded(cr, Hex(0xE53935), 0, 2, 20);
             SoftOutline(cr, Hex(0xE53935), 2);
             cairo_new_path(cr);
             Gloss(cr, 0, 2, 16, 0.5);
             cairo_new_path(cr);
             cairo_move_to(cr, 0, -11);
             cairo_line_to(cr, 2, -20);
             SetColour(cr, Hex(0x6D4C41));
             cairo_set_line_width(cr, 3);
             cairo_stroke(cr);
             Leaf(cr, 2, -18, 11, -0.5, Hex(0x43A047));
         }},
        {"grass/strawberry", [](cairo_t* cr) {
             cairo_new_path(cr);
             cairo_move_to(cr, -15, -8);
             cairo_curve_to(cr, -14, 8, -4, 20, 0, 22);
             cairo_curve_to(cr, 4, 20, 14, 8, 15, -8);
             cairo_curve_to(cr, 10, -16, -10, -16, -15, -8);
             FillShaded(cr, Hex(0xF0283C), 0, 2, 20);
             SoftOutline(cr, Hex(0xF0283C), 2);
             Seeds(cr, 14, 12, Hex(0xFFE082), 3);
             // Fans the leaves around straight up: i = 2 gives -kPi / 2 exactly, and the
             // neighbours differ by 0.55, so the outer two lean 1.1, about 63 degrees, to each
             // side.
             for (int i = 0; i < 5; ++i) {
                 Leaf(cr, 0, -11, 10, -kPi / 2 + (i - 2) * 0.55, Hex(0x2E9E48));
             }
         }},
        {"grass/mushroom", [](cairo_t* cr) {
             cairo_new_path(cr);
             RoundedRectPath(cr, -6, -2, 12, 22, 5);
             FillShaded(cr, Hex(0xFFF3E0), 0, 8, 12);
             SoftOutline(cr, Hex(0xE0D0B8), 1.5);
             cairo_new_path(cr);
             // With y pointing down, going from kPi to 2 * kPi traces the upper half of the
             // circle, from (-20, 2) over the top to (20, 2). The curve then returns to the start,
             // sagging to y = 6.5 in the middle for the underside, and covers the top of the stem.
             cairo_arc(cr, 0, 2, 20, kPi, 2 * kPi);
             cairo_curve_to(cr, 20, 8, -20, 8, -20, 2);
             cairo_close_path(cr);
             FillShaded(cr, Hex(0xE53935), 0, -6, 20);
             SoftOutline(cr, Hex(0xE53935), 2);
             for (const auto& [x, y, rr] : {std::tuple{-9.0, -6.0, 4.0}, {6.0, -11.0, 3.5}, {10.0, -2.0, 3.0}, {-1.0, -2.0, 2.5}}) {
                 cairo_new_path(cr);
                 CirclePath(cr, x, y, rr);
                 SetColour(cr, Hex(0xFFFFFF));
                 cairo_fill(cr);
             }
         }},
    };
    return art;
}

// ---- critters, all looking towards the top of the picture ----------------------------------

void Chick(cairo_t* cr) {
    // Parts are painted from back to front: wings, body, head, beak, eyes. Later shapes hide the
    // inner edges of earlier ones, so the order matters. Multiplying x by side mirrors a part,
    // here and in the other critters.
    for (const double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        EllipsePath(cr, side * 22, 6, 9, 14);
        FillShaded(cr, Hex(0xF7C531), side * 22, 6, 14);
        SoftOutline(cr, Hex(0xF7C531), 2);
    }
    Ball(cr, 0, 8, 24, Hex(0xFFD93D), 2.5);
    Ball(cr, 0, -16, 16, Hex(0xFFE15C), 2.5);
    cairo_new_path(cr);
    cairo_move_to(cr, -6, -28);
    cairo_line_to(cr, 0, -38);
    cairo_line_to(cr, 6, -28);
    cairo_close_path(cr);
    FillShaded(cr, Hex(0xFF8C1A), 0, -31, 7);
    SoftOutline(cr, Hex(0xFF8C1A), 1.5);
    for (const double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        CirclePath(cr, side * 7, -22, 3.2);
        SetColour(cr, Hex(0x1A1A1A));
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    // The centre comes to y = -12, on the lower half of the head, whose centre is at -16. It is
    // partly transparent, so the head shows through.
    EllipsePath(cr, 0, -30 + 18, 3, 5);
    SetColour(cr, Hex(0xFFB300, 0.6));
    cairo_fill(cr);
}

void Mouse(cairo_t* cr) {
    // The tail is painted first so that the body, which reaches down to y = 32, hides its start at
    // 26. It ends at 46, where half of kCritterSize is 48, so there is hardly room for a longer
    // one.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 26);
    cairo_curve_to(cr, 8, 36, -10, 40, 4, 46);
    SetColour(cr, Hex(0xF2A7B4));
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_new_path(cr);
    EllipsePath(cr, 0, 6, 20, 26);
    FillShaded(cr, Hex(0xA3A7B5), 0, 6, 26);
    SoftOutline(cr, Hex(0xA3A7B5), 2.5);
    for (const double side : {-1.0, 1.0}) {
        Ball(cr, side * 15, -16, 10, Hex(0xB9BDC9), 2);
        cairo_new_path(cr);
        CirclePath(cr, side * 15, -16, 6);
        SetColour(cr, Hex(0xF7B7C3));
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    // A curve does not reach its control points: with these at -30 the top of the head lies at y =
    // -25. The nose at -27 therefore straddles the edge and sticks out at the front.
    cairo_move_to(cr, -12, -10);
    cairo_curve_to(cr, -10, -30, 10, -30, 12, -10);
    cairo_close_path(cr);
    FillShaded(cr, Hex(0xB0B4C1), 0, -16, 14);
    SoftOutline(cr, Hex(0xB0B4C1), 2);
    cairo_new_path(cr);
    CirclePath(cr, 0, -27, 3.5);
    SetColour(cr, Hex(0xFF7A9A));
    cairo_fill(cr);
    for (const double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        CirclePath(cr, side * 6, -18, 2.8);
        SetColour(cr, Hex(0x1A1A1A));
        cairo_fill(cr);
    }
}

void Frog(cairo_t* cr) {
    for (const double side : {-1.0, 1.0}) {
        // An angle a mirrors left to right as kPi - a, so the hind legs use 0.6 and kPi - 0.6, and
        // the front legs -0.5 and kPi + 0.5. The body is painted afterwards and hides where they
        // join.
        Leaf(cr, side * 14, 18, 18, side > 0 ? 0.6 : kPi - 0.6, Hex(0x3FA34D));
        Leaf(cr, side * 14, -6, 14, side > 0 ? -0.5 : kPi + 0.5, Hex(0x3FA34D));
    }
    cairo_new_path(cr);
    EllipsePath(cr, 0, 4, 24, 26);
    FillShaded(cr, Hex(0x5CC45A), 0, 4, 26);
    SoftOutline(cr, Hex(0x5CC45A), 2.5);
    cairo_new_path(cr);
    Gloss(cr, 0, 4, 22, 0.35);
    for (const double side : {-1.0, 1.0}) {
        Ball(cr, side * 12, -18, 8.5, Hex(0x6FD66C), 2);
        cairo_new_path(cr);
        // The white sits one unit further up than the eyeball and the pupil one more, at -18, -19
        // and -20, so the eyes look the way the frog faces.
        CirclePath(cr, side * 12, -19, 5);
        SetColour(cr, Hex(0xFFFFFF));
        cairo_fill(cr);
        cairo_new_path(cr);
        CirclePath(cr, side * 12, -20, 3);
        SetColour(cr, Hex(0x1A1A1A));
        cairo_fill(cr);
    }
    for (const auto& [x, y] : {std::pair{-8.0, 6.0}, {9.0, 12.0}, {0.0, 20.0}}) {
        cairo_new_path(cr);
        CirclePath(cr, x, y, 3.5);
        SetColour(cr, Hex(0x3A8F3A, 0.7));
        cairo_fill(cr);
    }
}

void Penguin(cairo_t* cr) {
    for (const double side : {-1.0, 1.0}) {
        Leaf(cr, side * 18, -2, 16, side > 0 ? 1.2 : kPi - 1.2, Hex(0x2C3E50));
        cairo_new_path(cr);
        // At x = 9 the body ends near y = 28.4, while the foot spans 26 to 34. The body, painted
        // later, covers its upper part and leaves the toes showing.
        EllipsePath(cr, side * 9, 30, 6, 4);
        SetColour(cr, Hex(0xFF9F1C));
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    EllipsePath(cr, 0, 4, 21, 27);
    FillShaded(cr, Hex(0x34495E), 0, 4, 27);
    SoftOutline(cr, Hex(0x34495E), 2.5);
    cairo_new_path(cr);
    EllipsePath(cr, 0, -8, 13, 14);
    FillShaded(cr, Hex(0xFFFFFF), 0, -8, 14);
    cairo_new_path(cr);
    cairo_move_to(cr, -5, -20);
    cairo_line_to(cr, 0, -30);
    cairo_line_to(cr, 5, -20);
    cairo_close_path(cr);
    SetColour(cr, Hex(0xFF9F1C));
    cairo_fill(cr);
    for (const double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        CirclePath(cr, side * 6, -13, 2.8);
        SetColour(cr, Hex(0x1A1A1A));
        cairo_fill(cr);
    }
}

void Lizard(cairo_t* cr) {
    cairo_new_path(cr);
    // The outline runs down the left side to the tip at (2, 46) and back up the right side. The
    // two curves bend differently, so the tail narrows and swings instead of forming a straight
    // wedge.
    cairo_move_to(cr, -5, 14);
    cairo_curve_to(cr, -6, 30, 8, 34, 2, 46);
    cairo_curve_to(cr, 12, 34, 5, 28, 5, 14);
    cairo_close_path(cr);
    FillShaded(cr, Hex(0x2FB4A0), 0, 28, 14);
    SoftOutline(cr, Hex(0x2FB4A0), 2);
    for (const double side : {-1.0, 1.0}) {
        for (const double y : {-8.0, 12.0}) {
            cairo_new_path(cr);
            cairo_move_to(cr, side * 7, y);
            // Front legs reach forwards and hind legs backwards: y = -8 ends at -14 and y = 12
            // ends at 18. They start 7 units from the middle, where the body is about 8.3 wide to
            // each side, so their inner ends stay hidden.
            cairo_line_to(cr, side * 20, y + (y < 0 ? -6 : 6));
            SetColour(cr, Hex(0x25917F));
            cairo_set_line_width(cr, 5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        }
    }
    cairo_new_path(cr);
    EllipsePath(cr, 0, 2, 10, 18);
    FillShaded(cr, Hex(0x3CC9B3), 0, 2, 18);
    SoftOutline(cr, Hex(0x3CC9B3), 2);
    cairo_new_path(cr);
    EllipsePath(cr, 0, -20, 9, 11);
    FillShaded(cr, Hex(0x44D4BD), 0, -20, 11);
    SoftOutline(cr, Hex(0x44D4BD), 2);
    for (const double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        CirclePath(cr, side * 5, -23, 2.5);
        SetColour(cr, Hex(0x1A1A1A));
        cairo_fill(cr);
    }
    for (const double y : {-4.0, 4.0, 12.0}) {
        cairo_new_path(cr);
        CirclePath(cr, 0, y, 2.2);
        SetColour(cr, Hex(0xFFD166));
        cairo_fill(cr);
    }
}

// ---- grounds: every mark is drawn at the eight wrapped offsets too, so the tile repeats -------

void Wrapped(cairo_t* cr, const std::function<void(cairo_t*)>& mark) {
    // Paints the mark at its own place and shifted by one tile in each direction, nine times in
    // all. A circle at x = 250 with radius 40 spills to 290, and the copy shifted by -256 fills
    // that part in at the left edge. A mark may reach at most one tile beyond the border. It must
    // also paint the same thing on each call, so callers draw their random values before calling,
    // never inside the mark.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            cairo_save(cr);
            cairo_translate(cr, dx * kGroundSize, dy * kGroundSize);
            mark(cr);
            cairo_restore(cr);
        }
    }
}

// Lays the opaque base colour. It covers what is already on the tile, so the ground painters call
// it before any mark.
void Flat(cairo_t* cr, const Rgba& c) {
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, kGroundSize, kGroundSize);
    SetColour(cr, c);
    cairo_fill(cr);
}

// Scatters soft round patches that fade to nothing at their rim, each squashed in height by sy.
// The generator is the caller's and advances by four numbers per patch, so changing n moves
// whatever that ground draws from it later.
void Blotches(cairo_t* cr, Random& rnd, int n, const Rgba& c, double rmin, double rmax) {
    for (int i = 0; i < n; ++i) {
        const double x = rnd.Uniform(0, kGroundSize);
        const double y = rnd.Uniform(0, kGroundSize);
        const double r = rnd.Uniform(rmin, rmax);
        const double sy = rnd.Uniform(0.6, 1.0);
        Wrapped(cr, [&](cairo_t* c2) {
            cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
            cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, c.a);
            cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
            cairo_save(c2);
            // Scales about the patch's own centre; without the moves before and after, the scaling
            // would also shift the patch up. The source is set afterwards because cairo ties a
            // pattern to the transform in force at that moment, so the gradient is squashed
            // together with the circle.
            cairo_translate(c2, x, y);
            cairo_scale(c2, 1, sy);
            cairo_translate(c2, -x, -y);
            cairo_set_source(c2, g);
            cairo_new_path(c2);
            CirclePath(c2, x, y, r);
            cairo_fill(c2);
            cairo_restore(c2);
            cairo_pattern_destroy(g);
        });
    }
}

void GroundLava(cairo_t* cr) {
    Random rnd(101);
    Flat(cr, Hex(0x3B2220));
    Blotches(cr, rnd, 10, Hex(0x5A2A1E, 0.8), 30, 60);
    for (int c = 0; c < 14; ++c) {
        double x = rnd.Uniform(0, kGroundSize);
        double y = rnd.Uniform(0, kGroundSize);
        double a = rnd.Uniform(0, 2 * kPi);
        // A crack is a walk of five steps of 16 units, turning by at most 0.8, about 46 degrees,
        // at each. It can leave the tile by no more than 80 units, well within what Wrapped
        // covers. The points are fixed here so that the nine copies are identical.
        std::vector<std::pair<double, double>> pts{{x, y}};
        for (int s = 0; s < 5; ++s) {
            a += rnd.Uniform(-0.8, 0.8);
            x += std::cos(a) * 16;
            y += std::sin(a) * 16;
            pts.emplace_back(x, y);
        }
        Wrapped(cr, [&](cairo_t* c2) {
            cairo_new_path(c2);
            cairo_move_to(c2, pts[0].first, pts[0].second);
            for (size_t i = 1; i < pts.size(); ++i) {
                cairo_line_to(c2, pts[i].first, pts[i].second);
            }
            cairo_set_line_cap(c2, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(c2, CAIRO_LINE_JOIN_ROUND);
            SetColour(c2, Hex(0xFF6A00, 0.3));
            cairo_set_line_width(c2, 9);
            // The same path is stroked three times, from wide and dim to narrow and bright, which
            // reads as glowing heat. The preserve calls keep the path for the next pass, and the
            // last stroke clears it.
            cairo_stroke_preserve(c2);
            SetColour(c2, Hex(0xFF8A1E));
            cairo_set_line_width(c2, 3.5);
            cairo_stroke_preserve(c2);
            SetColour(c2, Hex(0xFFD36B));
            cairo_set_line_width(c2, 1.2);
            cairo_stroke(c2);
        });
    }
    // These patches go over the finished cracks, so they tint both rock and cracks with a warm
    // glow.
    Blotches(cr, rnd, 5, Hex(0xFF7B1C, 0.25), 10, 22);
}

void GroundSnow(cairo_t* cr) {
    Random rnd(202);
    Flat(cr, Hex(0xE8F3FB));
    // Bluish hollows come first and white drifts on top. Both fade out at the rim, so they blend
    // where they overlap.
    Blotches(cr, rnd, 14, Hex(0xC9DFF0, 0.7), 20, 50);
    Blotches(cr, rnd, 10, Hex(0xFFFFFF, 0.9), 16, 40);
    for (int i = 0; i < 26; ++i) {
        const double x = rnd.Uniform(0, kGroundSize);
        const double y = rnd.Uniform(0, kGroundSize);
        const double s = rnd.Uniform(1.5, 3.5);
        Wrapped(cr, [&](cairo_t* c2) {
            cairo_new_path(c2);
            StarPath(c2, x, y, s, 4, 0.3);
            SetColour(c2, Hex(0xFFFFFF));
            cairo_fill(c2);
        });
    }
}

void GroundDesert(cairo_t* cr) {
    Random rnd(303);
    Flat(cr, Hex(0xF0CF8E));
    Blotches(cr, rnd, 10, Hex(0xE3B56C, 0.6), 25, 55);
    // Wind ripples: gentle waves spanning the tile, their phase a whole number of periods.
    for (int i = 0; i < 8; ++i) {
        // The ripples are 32 units apart and each shifts by up to 4, so neighbours never swap
        // places.
        const double y0 = i * kGroundSize / 8.0 + rnd.Uniform(-4, 4);
        Wrapped(cr, [&](cairo_t* c2) {
            cairo_new_path(c2);
            for (int x = 0; x <= kGroundSize; x += 4) {
                // The wave makes two full periods across the tile: at x = 256 the angle is 4 * kPi
                // + i, which gives the same height as x = 0, so the line meets its copy at the
                // seam. A factor that is not whole would leave a step there. Adding i keeps
                // neighbouring ripples out of step.
                const double y = y0 + 5 * std::sin(x * 2 * kPi / kGroundSize * 2 + i);
                x == 0 ? cairo_move_to(c2, x, y) : cairo_line_to(c2, x, y);
            }
            SetColour(c2, Hex(0xD9A55A, 0.55));
            cairo_set_line_width(c2, 2.5);
            cairo_stroke(c2);
        });
    }
    for (int i = 0; i < 12; ++i) {
        const double x = rnd.Uniform(0, kGroundSize);
        const double y = rnd.Uniform(0, kGroundSize);
        const double r = rnd.Uniform(1.5, 3.5);
        Wrapped(cr, [&](cairo_t* c2) {
            cairo_new_path(c2);
            CirclePath(c2, x, y, r);
            SetColour(c2, Hex(0xB98B4E, 0.8));
            cairo_fill(c2);
        });
    }
}

void GroundGrass(cairo_t* cr) {
    Random rnd(404);
    Flat(cr, Hex(0x6CC24A));
    Blotches(cr, rnd, 14, Hex(0x5AAE3C, 0.7), 20, 50);
    Blotches(cr, rnd, 8, Hex(0x86D65E, 0.6), 15, 35);
    for (int i = 0; i < 70; ++i) {
        const double x = rnd.Uniform(0, kGroundSize);
        const double y = rnd.Uniform(0, kGroundSize);
        // Moves just the tip, so a blade keeps its 6-unit foot and 8-unit height while leaning to
        // either side. The path is left open because filling closes it.
        const double lean = rnd.Uniform(-3, 3);
        Wrapped(cr, [&](cairo_t* c2) {
            cairo_new_path(c2);
            cairo_move_to(c2, x - 3, y);
            cairo_line_to(c2, x + lean, y - 8);
            cairo_line_to(c2, x + 3, y);
            SetColour(c2, Hex(0x4E9A34, 0.85));
            cairo_fill(c2);
        });
    }
    const Rgba petals[] = {Hex(0xFFFFFF), Hex(0xFFE066), Hex(0xFF8FB8)};
    for (int i = 0; i < 7; ++i) {
        const double x = rnd.Uniform(0, kGroundSize);
        const double y = rnd.Uniform(0, kGroundSize);
        // Colours go round in turn rather than by chance: the seven flowers come out as three
        // white, two yellow and two pink.
        const Rgba p = petals[i % 3];
        Wrapped(cr, [&](cairo_t* c2) {
            // Five petals stand 72 degrees apart, 3.5 units from the middle. The yellow centre is
            // painted after them and covers the spot where they meet.
            for (int k = 0; k < 5; ++k) {
                cairo_new_path(c2);
                CirclePath(c2, x + 3.5 * std::cos(k * 2 * kPi / 5), y + 3.5 * std::sin(k * 2 * kPi / 5), 2.6);
                SetColour(c2, p);
                cairo_fill(c2);
            }
            cairo_new_path(c2);
            CirclePath(c2, x, y, 2);
            SetColour(c2, Hex(0xF4A524));
            cairo_fill(c2);
        });
    }
}

void GroundFloor(cairo_t* cr) {
    // The arena outside the zones: soft teal hexagon tiles, four columns and four rows per tile.
    Flat(cr, Hex(0x2E6F73));
    const double w = kGroundSize / 4.0;
    const double h = w * std::sqrt(3.0) / 2.0;
    // The hexagon is sized to the 64-unit column, then reduced to 0.92 to leave a gap: the radius
    // is about 34 and the width 58.9, so some 5 units of the base colour separate neighbours.
    const double hexR = w / std::sqrt(3.0) * 0.92;
    const int rows = 4;  // even, so shifted and plain rows still alternate across the seam
    // Regular hexagons 64 wide need rows h = 55.4 apart, and four of those fill about 222 of the
    // 256 units. The rows are spread to 64 instead, so that a whole number of them fits the tile.
    const double rowStep = kGroundSize / static_cast<double>(rows);
    (void)h;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < 4; ++col) {
            const double cx = col * w + (row % 2 == 0 ? 0 : w / 2);
            const double cy = row * rowStep;
            Wrapped(cr, [&](cairo_t* c2) {
                cairo_new_path(c2);
                for (int i = 0; i < 6; ++i) {
                    // Starting at 30 degrees puts corners at the top and bottom and upright edges
                    // at the sides, which suits rows shifted by half a column.
                    const double a = kPi / 6 + i * kPi / 3;
                    const double px = cx + hexR * std::cos(a);
                    // Stretches the hexagon by the same 64 / 55.4, about 1.155, as the row
                    // spacing, so the gaps between rows stay in proportion.
                    const double py = cy + hexR * std::sin(a) * (rowStep / h);
                    i == 0 ? cairo_move_to(c2, px, py) : cairo_line_to(c2, px, py);
                }
                cairo_close_path(c2);
                SetColour(c2, Hex(0x347C80));
                cairo_fill_preserve(c2);
                SetColour(c2, Hex(0x24585B));
                cairo_set_line_width(c2, 2.5);
                cairo_stroke(c2);
                cairo_new_path(c2);
                CirclePath(c2, cx - 6, cy - 6, 6);
                SetColour(c2, Hex(0xFFFFFF, 0.05));
                cairo_fill(c2);
            });
        }
    }
}

// ---- walls and obstacles --------------------------------------------------------------------

void Rock(cairo_t* cr, double r, std::uint64_t seed, const Rgba& c) {
    // Draws a rough boulder around the origin: 14 evenly spaced corners, each pulled in to between
    // 0.86 and 1.0 of r. With r = 54 they lie 46.4 to 54 units out, so r is the outer limit of the
    // fill. The seed fixes the outline, and different seeds give different rocks.
    Random rnd(seed);
    cairo_new_path(cr);
    const int n = 14;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * kPi / n;
        // Kept in a variable because x and y need the same radius; a separate random number for
        // each would push the corner off its angle.
        const double rr = r * rnd.Uniform(0.86, 1.0);
        i == 0 ? cairo_move_to(cr, rr * std::cos(a), rr * std::sin(a)) : cairo_line_to(cr, rr * std::cos(a), rr * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    FillShaded(cr, c, 0, 0, r);
    SoftOutline(cr, c, 3);
    cairo_new_path(cr);
    // The crack is given in fractions of r, so it grows with the rock, while its line width stays
    // the same.
    cairo_move_to(cr, -r * 0.3, -r * 0.1);
    cairo_line_to(cr, 0, r * 0.15);
    cairo_line_to(cr, r * 0.35, r * 0.05);
    SetColour(cr, WithAlpha(Darker(c, 0.4), 0.6));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_new_path(cr);
    Gloss(cr, 0, 0, r, 0.25);
}

}  // namespace

// Lists the food by zone. Food() joins zone and kind into the art key and the sprite name, and the
// order here is the order of its sprites, apart from the snake piece it adds at the end.
const std::vector<FoodZone>& WorldPainter::FoodZones() {
    static const std::vector<FoodZone> zones{
        {"lava", {"chili", "ember", "dragonfruit"}},
        {"snow", {"ice_crystal", "blueberry", "popsicle"}},
        {"desert", {"cactus_fruit", "dates", "amber"}},
        {"grass", {"apple", "strawberry", "mushroom"}},
    };
    return zones;
}

const std::vector<std::string_view>& WorldPainter::Critters() {
    static const std::vector<std::string_view> kinds{"chick", "mouse", "frog", "penguin", "lizard"};
    return kinds;
}

const std::vector<std::string_view>& WorldPainter::Grounds() {
    static const std::vector<std::string_view> grounds{"lava", "snow", "desert", "grass", "floor"};
    return grounds;
}

// WallSprites() spells out its names itself and does not read this list, so a wall has to be added
// or renamed in both places.
const std::vector<std::string_view>& WorldPainter::Walls() {
    static const std::vector<std::string_view> walls{"stone", "fence", "rock0", "rock1", "cactus", "ice_block"};
    return walls;
}

std::vector<Sprite> WorldPainter::Food() const {
    std::vector<Sprite> out;
    for (const FoodZone& z : FoodZones()) {
        for (const std::string_view kind : z.kinds) {
            const std::string key = std::string(z.zone) + "/" + std::string(kind);
            const auto it = FoodArt().find(key);
            // Stops the bake when FoodZones() names a kind that FoodArt() cannot paint, and puts
            // the key in the message.
            if (it == FoodArt().end()) {
                throw std::logic_error("no art for food " + key);
            }
            out.push_back(CentredSprite("food/" + key, kFoodSize, kFoodSize, it->second));
        }
    }
    // The piece a dead snake leaves: a bright near-white glow, tinted with the snake's colour when drawn.
    out.push_back(CentredSprite("food/snake/piece", kFoodSize, kFoodSize, [](cairo_t* cr) {
        Halo(cr, 30, Hex(0xFFFFFF));
        Ball(cr, 0, 0, 14, Hex(0xF4F4F4), 2);
        cairo_new_path(cr);
        CirclePath(cr, 0, 0, 6);
        SetColour(cr, Hex(0xFFFFFF));
        cairo_fill(cr);
    }));
    return out;
}

std::vector<Sprite> WorldPainter::CritterSprites() const {
    const std::map<std::string_view, void (*)(cairo_t*)> art{
        {"chick", Chick}, {"mouse", Mouse}, {"frog", Frog}, {"penguin", Penguin}, {"lizard", Lizard}};
    std::vector<Sprite> out;
    for (const std::string_view kind : Critters()) {
        // Here at() throws std::out_of_range for a kind without a painter, so a name added to
        // Critters() needs an entry in the map above.
        out.push_back(CentredSprite("critters/" + std::string(kind), kCritterSize, kCritterSize, art.at(kind)));
    }
    return out;
}

std::vector<Sprite> WorldPainter::GroundSprites() const {
    const std::map<std::string_view, void (*)(cairo_t*)> art{{"lava", GroundLava},
                                                             {"snow", GroundSnow},
                                                             {"desert", GroundDesert},
                                                             {"grass", GroundGrass},
                                                             {"floor", GroundFloor}};
    std::vector<Sprite> out;
    for (const std::string_view g : Grounds()) {
        // The painters cover kGroundSize on their own, so the size passed to the lambda is
        // ignored. It captures g and art by reference and must not be run after this pass of the
        // loop.
        Sprite s = MakeSprite("ground/" + std::string(g), kGroundSize, kGroundSize,
                              [&](cairo_t* cr, int, int) { art.at(g)(cr); });
        s.tileable = true;
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<Sprite> WorldPainter::WallSprites() const {
    std::vector<Sprite> out;
    // A stone wall strip that repeats along its length.
    Sprite stone = MakeSprite("walls/stone", 128, 64, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        SetColour(cr, Hex(0x6B6F7A));
        cairo_fill(cr);
        for (int row = 0; row < 2; ++row) {
            // Bricks of 60 units in cells of 64 leave 4 for mortar. The second row is shifted by
            // half a cell, so one brick crosses the seam: column -1 covers x -30 to 30 and column
            // 1 covers 98 to 158, which are the two halves of the same brick once the 128-unit
            // strip repeats. Starting at column 0 would leave a gap at the left edge.
            for (int col = -1; col < 3; ++col) {
                const double x = col * 64 + (row == 1 ? 32 : 0) + 2;
                const double y = row * 32 + 2;
                cairo_new_path(cr);
                RoundedRectPath(cr, x, y, 60, 28, 8);
                FillShaded(cr, Hex(0x9AA0AD), x + 30, y + 14, 34);
                SoftOutline(cr, Hex(0x9AA0AD), 2);
            }
        }
    });
    stone.tileable = true;
    out.push_back(std::move(stone));
    Sprite fence = MakeSprite("walls/fence", 128, 48, [](cairo_t* cr, int w, int) {
        for (const double y : {14.0, 32.0}) {
            cairo_new_path(cr);
            // The rails run the full width, so they join up where the strip repeats.
            cairo_rectangle(cr, 0, y - 4, w, 8);
            SetColour(cr, Hex(0xA0642D));
            cairo_fill(cr);
            cairo_new_path(cr);
            cairo_rectangle(cr, 0, y - 4, w, 2.5);
            SetColour(cr, Hex(0xC98544));
            cairo_fill(cr);
        }
        // Posts stand 64 apart, also across the seam: the next one after 96 is 32 + 128 = 160.
        // Changing the width or one position alone would make the spacing uneven.
        for (const double x : {32.0, 96.0}) {
            cairo_new_path(cr);
            RoundedRectPath(cr, x - 9, 2, 18, 44, 6);
            FillShaded(cr, Hex(0xB8743A), x, 24, 22);
            SoftOutline(cr, Hex(0xB8743A), 2);
            cairo_new_path(cr);
            CirclePath(cr, x, 10, 2);
            CirclePath(cr, x, 38, 2);
            SetColour(cr, Hex(0x5B3A1E));
            cairo_fill(cr);
        }
    });
    fence.tileable = true;
    out.push_back(std::move(fence));
    out.push_back(CentredSprite("walls/rock0", 128, 128, [](cairo_t* cr) { Rock(cr, 54, 7, Hex(0x8D8F99)); }));
    out.push_back(CentredSprite("walls/rock1", 96, 96, [](cairo_t* cr) { Rock(cr, 38, 19, Hex(0x9C8C7E)); }));
    out.push_back(CentredSprite("walls/cactus", 96, 96, [](cairo_t* cr) {
        // Five lobes stand 72 degrees apart, the first at the top, and reach 18 + 14 = 32 units
        // out. The ball painted next fills the middle and hides where they meet.
        for (int i = 0; i < 5; ++i) {
            const double a = -kPi / 2 + i * 2 * kPi / 5;
            cairo_new_path(cr);
            EllipsePath(cr, std::cos(a) * 18, std::sin(a) * 18, 14, 14);
            FillShaded(cr, Hex(0x4CAF50), std::cos(a) * 18, std::sin(a) * 18, 14);
            SoftOutline(cr, Hex(0x4CAF50), 2);
        }
        Ball(cr, 0, 0, 20, Hex(0x5CBF60), 2.5);
        Random rnd(5);
        for (int i = 0; i < 18; ++i) {
            const double a = rnd.Uniform(0, 2 * kPi);
            // The upper bound of 32 matches the reach of the lobes. Spines that land near the
            // middle are covered by the flower, which is painted last.
            const double d = rnd.Uniform(4, 32);
            cairo_new_path(cr);
            CirclePath(cr, std::cos(a) * d, std::sin(a) * d, 1.4);
            SetColour(cr, Hex(0xFFF8DC));
            cairo_fill(cr);
        }
        cairo_new_path(cr);
        StarPath(cr, 0, 0, 8, 5, 0.5);
        SetColour(cr, Hex(0xFF6F91));
        cairo_fill(cr);
    }));
    out.push_back(CentredSprite("walls/ice_block", 96, 96, [](cairo_t* cr) {
        cairo_new_path(cr);
        RoundedRectPath(cr, -38, -38, 76, 76, 14);
        FillShaded(cr, Hex(0x9FDCF5, 0.95), 0, 0, 40);
        SoftOutline(cr, Hex(0x9FDCF5), 3);
        cairo_new_path(cr);
        cairo_move_to(cr, -24, 20);
        cairo_line_to(cr, 20, -24);
        SetColour(cr, Hex(0xFFFFFF, 0.7));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, -10, 26);
        cairo_line_to(cr, 26, -10);
        // Colour stays set on the context after a stroke, so the second, parallel glint changes
        // just the width.
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }));
    return out;
}

std::vector<Sprite> WorldPainter::Effects() const {
    std::vector<Sprite> out;
    out.push_back(MakeSprite("fx/glow", 64, 64, [](cairo_t* cr, int w, int h) {
        // The drawings in this method work around the middle of the sprite, so each moves the
        // origin there first.
        cairo_translate(cr, w / 2.0, h / 2.0);
        cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 30);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
        // Opacity falls quickly to 0.6 at 10.5 units and then slowly to zero at 30, giving a
        // bright core with a long soft edge. The radius stays 2 units short of the sprite's
        // border, so the glow is not cut off.
        cairo_pattern_add_color_stop_rgba(g, 0.35, 1, 1, 1, 0.6);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
        cairo_set_source(cr, g);
        CirclePath(cr, 0, 0, 30);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        // A faint warm core keeps the sprite from being one flat colour.
        cairo_new_path(cr);
        CirclePath(cr, 0, 0, 6);
        SetColour(cr, Hex(0xFFF4D6, 0.9));
        cairo_fill(cr);
    }));
    out.push_back(MakeSprite("fx/spark", 48, 48, [](cairo_t* cr, int w, int h) {
        cairo_translate(cr, w / 2.0, h / 2.0);
        // The halo ends at 20 units, the same as the size passed for the star, and goes underneath
        // so that it softens the rays without dulling them.
        Halo(cr, 20, Hex(0xFFFFFF));
        cairo_new_path(cr);
        StarPath(cr, 0, 0, 20, 4, 0.22);
        SetColour(cr, Hex(0xFFFFFF));
        cairo_fill(cr);
        cairo_new_path(cr);
        CirclePath(cr, 0, 0, 4);
        SetColour(cr, Hex(0xFFE9A8));
        cairo_fill(cr);
    }));
    out.push_back(MakeSprite("fx/puff", 64, 64, [](cairo_t* cr, int w, int h) {
        cairo_translate(cr, w / 2.0, h / 2.0);
        // Three overlapping discs of slightly different size make an uneven cloud, reaching from
        // -22 to 23 across. They get no outline, since one would show the separate circles.
        for (const auto& [x, y, r] : {std::tuple{-8.0, 4.0, 14.0}, {8.0, 3.0, 15.0}, {0.0, -8.0, 14.0}}) {
            cairo_new_path(cr);
            CirclePath(cr, x, y, r);
            FillShaded(cr, Hex(0xF4F6FA, 0.8), x, y, r);
        }
    }));
    return out;
}

}  // namespace sa::baker
