/*
 * Draws the game's interface pictures as named sprites, from panels and buttons to the prize wheel
 * and the logo. Paint runs one method per group, and each appends its sprites to the same vector.
 * Free-standing pictures go through CentredSprite and are drawn about (0, 0); stretchable panels,
 * bars and tiles use MakeSprite, measure from the top left corner and then get a border or the
 * tileable flag. Helpers such as Coin and GoldenEgg are shared, so an object looks alike wherever
 * it appears. In all the drawing y grows downwards, and later shapes cover earlier ones.
 */
#include "UiPainter.h"

#include "Paint.h"

#include <cmath>
#include <numbers>
#include <string>

namespace sa::baker {

namespace {

constexpr double kPi = std::numbers::pi;

// Fills the current path and keeps it, so a caller can stroke the same outline next and must start
// a new path before drawing anything else.
void VerticalGradient(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern once it is the source, so this one can be
    // released here.
    cairo_pattern_destroy(g);
}

// A chunky rounded slab: a darker lip below, a gradient face, a light top edge.
void Slab(cairo_t* cr, double x, double y, double w, double h, double r, const Rgba& c, double lip) {
    cairo_new_path(cr);
    // The dark shape is as tall as the face but sits lower by the lip, so just that strip shows
    // beneath it. For a normal button the face spans y 4 to 73 and this shape 13 to 82.
    RoundedRectPath(cr, x, y + lip, w, h - lip, r);
    SetColour(cr, Darker(c, 0.35));
    cairo_fill(cr);
    cairo_new_path(cr);
    RoundedRectPath(cr, x, y, w, h - lip, r);
    VerticalGradient(cr, y, y + h - lip, Lighter(c, 0.25), c);
    SetColour(cr, WithAlpha(Darker(c, 0.45), 0.9));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_new_path(cr);
    // The light band is inset by about a third of the corner radius, which keeps it clear of the
    // rounded corners.
    RoundedRectPath(cr, x + r * 0.35, y + 4, w - r * 0.7, (h - lip) * 0.38, r * 0.6);
    SetColour(cr, {1, 1, 1, 0.22});
    cairo_fill(cr);
}

// Four curves run clockwise from the top. The widest point lies 0.12 h below the centre: for an
// egg 54 high, about 6.5 units down. The caller fills or strokes the path.
void EggPath(cairo_t* cr, double cx, double cy, double w, double h) {
    // Narrow at the top, full at the bottom.
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy - h / 2);
    cairo_curve_to(cr, cx + w * 0.36, cy - h / 2, cx + w / 2, cy - h * 0.12, cx + w / 2, cy + h * 0.12);
    cairo_curve_to(cr, cx + w / 2, cy + h * 0.38, cx + w * 0.28, cy + h / 2, cx, cy + h / 2);
    cairo_curve_to(cr, cx - w * 0.28, cy + h / 2, cx - w / 2, cy + h * 0.38, cx - w / 2, cy + h * 0.12);
    cairo_curve_to(cr, cx - w / 2, cy - h * 0.12, cx - w * 0.36, cy - h / 2, cx, cy - h / 2);
    cairo_close_path(cr);
}

void GoldenEgg(cairo_t* cr, double w, double h) {
    EggPath(cr, 0, 0, w, h);
    FillShaded(cr, Hex(0xFFC93C), 0, 0, h / 2);
    SoftOutline(cr, Hex(0xE8A317), 3);
    cairo_new_path(cr);
    // The zigzag band has seven points from -0.45 w to 0.45 w, with every second one lower by 0.08
    // h. For a width of 70 the points are 10.5 apart and end at 31.5, inside the shell's half
    // width of 35.
    cairo_move_to(cr, -w * 0.45, h * 0.05);
    for (int i = 0; i <= 6; ++i) {
        cairo_line_to(cr, -w * 0.45 + i * w * 0.15, h * 0.05 + (i % 2 == 0 ? 0 : h * 0.08));
    }
    SetColour(cr, Hex(0xFFF3B0, 0.9));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_new_path(cr);
    EllipsePath(cr, -w * 0.18, -h * 0.22, w * 0.12, h * 0.14);
    SetColour(cr, {1, 1, 1, 0.6});
    cairo_fill(cr);
}

// The line widths are fixed while the shapes scale with r, so small coins get relatively heavier
// outlines.
void Coin(cairo_t* cr, double r) {
    cairo_new_path(cr);
    // A darker disc slightly below the coin leaves a crescent at the bottom that reads as its
    // thickness. For r = 26 it is about 2 units.
    CirclePath(cr, 0, r * 0.08, r);
    SetColour(cr, Hex(0xC98A0B));
    cairo_fill(cr);
    cairo_new_path(cr);
    CirclePath(cr, 0, 0, r);
    FillShaded(cr, Hex(0xFFC83D), 0, 0, r);
    SoftOutline(cr, Hex(0xE8A317), 2.5);
    cairo_new_path(cr);
    CirclePath(cr, 0, 0, r * 0.72);
    SetColour(cr, Hex(0xE8A317));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_new_path(cr);
    StarPath(cr, 0, 0, r * 0.45, 5, 0.45);
    SetColour(cr, Hex(0xFFF1A8));
    cairo_fill(cr);
    cairo_new_path(cr);
    Gloss(cr, 0, 0, r, 0.45);
}

// A dir of 1 points right and -1 left, by mirroring the x values. With s = 44 the tip is at 22 and
// the back edge at -13.2, so the tip reaches further from the centre.
void Arrow(cairo_t* cr, double s, double dir) {
    cairo_new_path(cr);
    cairo_move_to(cr, dir * s * 0.5, 0);
    cairo_line_to(cr, -dir * s * 0.3, -s * 0.5);
    cairo_line_to(cr, -dir * s * 0.3, s * 0.5);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    FillShaded(cr, Hex(0xFFFFFF), 0, 0, s * 0.5);
    SetColour(cr, Hex(0x2C3E50));
    cairo_set_line_width(cr, 5);
    // The outline is stroked first and the white fill then covers its inner half, which leaves 2.5
    // units of the 5 showing around a flat white arrow.
    cairo_stroke_preserve(cr);
    SetColour(cr, Hex(0xFFFFFF));
    cairo_fill(cr);
}

void Face(cairo_t* cr, double r) {
    // The default avatar: a friendly green snake face in a circle.
    cairo_new_path(cr);
    CirclePath(cr, 0, 0, r);
    FillShaded(cr, Hex(0x9ED8F5), 0, 0, r);
    SoftOutline(cr, Hex(0x4A90B8), 4);
    cairo_save(cr);
    cairo_new_path(cr);
    // The clip keeps the low-placed body inside the disc and off the rim. It lasts until the
    // restore at the end of the function.
    CirclePath(cr, 0, 0, r - 2);
    cairo_clip(cr);
    cairo_new_path(cr);
    EllipsePath(cr, 0, r * 0.55, r * 0.75, r * 0.75);
    FillShaded(cr, Hex(0x4CBF56), 0, r * 0.55, r * 0.75);
    cairo_new_path(cr);
    EllipsePath(cr, 0, -r * 0.05, r * 0.52, r * 0.5);
    FillShaded(cr, Hex(0x5ACD63), 0, -r * 0.05, r * 0.5);
    SoftOutline(cr, Hex(0x5ACD63), 3);
    for (const double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        CirclePath(cr, side * r * 0.2, -r * 0.12, r * 0.13);
        FillShaded(cr, Hex(0xFFFFFF), side * r * 0.2, -r * 0.12, r * 0.13);
        cairo_new_path(cr);
        // The pupil sits 0.02 r lower than the white of the eye.
        CirclePath(cr, side * r * 0.2, -r * 0.1, r * 0.07);
        SetColour(cr, Hex(0x1A1A1A));
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    // With y growing downwards, the angles from 0.15 to 0.85 pi pass through the bottom of the
    // circle, which makes a smile.
    cairo_arc(cr, 0, r * 0.08, r * 0.18, 0.15 * kPi, 0.85 * kPi);
    SetColour(cr, Hex(0x1E6B28));
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace

// Each entry holds the sector's middle, in degrees clockwise from the top, and its prize in coins.
// Wheel draws each sector 45 degrees wide and sets its eight pegs by the same step, so the angles
// must stay 45 apart.
const std::array<WheelSector, 8>& UiPainter::WheelSectors() {
    static const std::array<WheelSector, 8> sectors{{{0, 0},
                                                     {45, 100},
                                                     {90, 0},
                                                     {135, 50},
                                                     {180, 0},
                                                     {225, 100},
                                                     {270, 0},
                                                     {315, 1000}}};
    return sectors;
}

// The groups run in a fixed order, so the sprites come out in the same order on every call.
std::vector<Sprite> UiPainter::Paint() const {
    std::vector<Sprite> out;
    Panels(out);
    Icons(out);
    Bars(out);
    Wheel(out);
    Road(out);
    Runner(out);
    Social(out);
    Controls(out);
    Logo(out);
    return out;
}

// Makes three panels and nine buttons, all with borders that let them stretch to other sizes
// without bending their corners.
void UiPainter::Panels(std::vector<Sprite>& out) const {
    const auto panel = [&](std::string name, const Rgba& face, const Rgba& rim, double alpha) {
        Sprite s = MakeSprite(std::move(name), 128, 128, [&](cairo_t* cr, int w, int h) {
            // The box ends 6 units above the bottom edge but starts 4 from the top, which leaves
            // room for the shadow that falls downwards.
            RoundedRectPath(cr, 4, 4, w - 8, h - 10, 30);
            VerticalGradient(cr, 4, h - 6, WithAlpha(Lighter(face, 0.12), alpha), WithAlpha(face, alpha));
            SetColour(cr, rim);
            cairo_set_line_width(cr, 6);
            cairo_stroke(cr);
            cairo_new_path(cr);
            // A thin light line just inside the rim. The rim's stroke reaches 7 units in and this
            // line starts at 10, so a strip of the face shows between them.
            RoundedRectPath(cr, 11, 11, w - 22, h - 24, 24);
            SetColour(cr, {1, 1, 1, 0.25 * alpha});
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        });
        DropShadow(s.surface.get(), 0, 3, 2, 0.3);
        // The corners end 4 + 30 = 34 units in, so an inset of 40 keeps the whole curve in the
        // part that does not stretch.
        s.border = {40, 40, 40, 40};
        out.push_back(std::move(s));
    };
    panel("ui/panel", Hex(0xFFF8EC), Hex(0xE0A458), 1.0);
    panel("ui/panel_dark", Hex(0x1F2A44), Hex(0x3B4C73), 0.88);
    // The same face without its see-through: for panels that cover other controls.
    panel("ui/panel_dark_solid", Hex(0x1F2A44), Hex(0x3B4C73), 1.0);

    struct Family {
        const char* name;
        Rgba colour;
    };
    // Three colours times three states give nine sprites, with names such as
    // "ui/button_blue/hover".
    for (const Family f : {Family{"ui/button", Hex(0x4CC552)}, Family{"ui/button_blue", Hex(0x3A9BF0)},
                           Family{"ui/button_orange", Hex(0xFF9F1C)}}) {
        struct State {
            const char* name;
            double light;
            double press;
        };
        for (const State st : {State{"normal", 0, 0}, State{"hover", 0.15, 0}, State{"pressed", -0.12, 5}}) {
            // The sign of light chooses the direction: 0.15 lightens the colour and -0.12 darkens
            // it by 0.12.
            const Rgba c = st.light >= 0 ? Lighter(f.colour, st.light) : Darker(f.colour, -st.light);
            Sprite s = MakeSprite(std::string(f.name) + "/" + st.name, 200, 88, [&](cairo_t* cr, int w, int h) {
                // A press of 5 moves the top down and takes the same 5 off the height and the lip.
                // The face stays 69 high and the bottom stays at y = 82, so the button seems to
                // sink without changing size: the lip shrinks from 9 to 4.
                Slab(cr, 4, 4 + st.press, w - 8, h - 10 - st.press, 26, c, 9 - st.press);
            });
            DropShadow(s.surface.get(), 0, 2, 2, 0.3);
            // The bottom inset is larger than the others because the lip and the shadow add to
            // that edge.
            s.border = {36, 36, 36, 40};
            out.push_back(std::move(s));
        }
    }
}

// The icons share a 64 x 64 canvas with the origin in the middle, so coordinates must stay within
// 32 of zero, less the room that outlines and shadow take.
void UiPainter::Icons(std::vector<Sprite>& out) const {
    out.push_back(CentredSprite("ui/icon/coin", 64, 64, [](cairo_t* cr) { Coin(cr, 26); }));
    out.push_back(CentredSprite("ui/icon/egg", 64, 64, [](cairo_t* cr) { GoldenEgg(cr, 42, 54); }));
    out.push_back(CentredSprite("ui/icon/arrow_left", 64, 64, [](cairo_t* cr) { Arrow(cr, 44, -1); }));
    out.push_back(CentredSprite("ui/icon/arrow_right", 64, 64, [](cairo_t* cr) { Arrow(cr, 44, 1); }));
    out.push_back(CentredSprite("ui/icon/lock", 64, 64, [](cairo_t* cr) {
        cairo_new_path(cr);
        // From pi to 2 pi is the upper half of the circle. The shackle's ends at y = -6 are hidden
        // by the body, which starts at -8 and is drawn afterwards.
        cairo_arc(cr, 0, -6, 13, kPi, 2 * kPi);
        SetColour(cr, Hex(0x8A94A6));
        cairo_set_line_width(cr, 7);
        cairo_stroke(cr);
        cairo_new_path(cr);
        RoundedRectPath(cr, -20, -8, 40, 32, 8);
        FillShaded(cr, Hex(0xFFC83D), 0, 8, 24);
        SoftOutline(cr, Hex(0xE8A317), 2.5);
        cairo_new_path(cr);
        CirclePath(cr, 0, 5, 5);
        SetColour(cr, Hex(0x6B4A0B));
        cairo_fill(cr);
        cairo_new_path(cr);
        // The slot overlaps the round hole above it and uses the same colour, which stays set
        // after the first fill.
        cairo_rectangle(cr, -2, 6, 4, 9);
        cairo_fill(cr);
    }));
    out.push_back(CentredSprite("ui/icon/check", 64, 64, [](cairo_t* cr) {
        Ball(cr, 0, 0, 26, Hex(0x4CC552), 2.5);
        cairo_new_path(cr);
        cairo_move_to(cr, -12, 0);
        cairo_line_to(cr, -3, 10);
        cairo_line_to(cr, 13, -9);
        SetColour(cr, Hex(0xFFFFFF));
        cairo_set_line_width(cr, 7);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }));
    out.push_back(CentredSprite("ui/icon/close", 64, 64, [](cairo_t* cr) {
        Ball(cr, 0, 0, 26, Hex(0xE84A5F), 2.5);
        cairo_new_path(cr);
        cairo_move_to(cr, -10, -10);
        cairo_line_to(cr, 10, 10);
        cairo_move_to(cr, 10, -10);
        cairo_line_to(cr, -10, 10);
        SetColour(cr, Hex(0xFFFFFF));
        cairo_set_line_width(cr, 7);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }));
    out.push_back(CentredSprite("ui/icon/settings", 64, 64, [](cairo_t* cr) {
        cairo_new_path(cr);
        // Points come in pairs, two at radius 26 and then two at 20. Four points make one tooth
        // and its gap, so 32 points give eight teeth.
        for (int i = 0; i < 32; ++i) {
            const double a = i * 2 * kPi / 32;
            const double rr = ((i / 2) % 2 == 0) ? 26 : 20;
            // The first point has to open the path; the others extend it.
            i == 0 ? cairo_move_to(cr, rr * std::cos(a), rr * std::sin(a)) : cairo_line_to(cr, rr * std::cos(a), rr * std::sin(a));
        }
        cairo_close_path(cr);
        FillShaded(cr, Hex(0x9AA5B8), 0, 0, 26);
        SoftOutline(cr, Hex(0x9AA5B8), 2.5);
        cairo_new_path(cr);
        CirclePath(cr, 0, 0, 9);
        SetColour(cr, Hex(0x4A5568));
        cairo_fill(cr);
    }));
    out.push_back(CentredSprite("ui/icon/sound", 64, 64, [](cairo_t* cr) {
        cairo_new_path(cr);
        cairo_move_to(cr, -20, -8);
        cairo_line_to(cr, -10, -8);
        cairo_line_to(cr, 2, -20);
        cairo_line_to(cr, 2, 20);
        cairo_line_to(cr, -10, 8);
        cairo_line_to(cr, -20, 8);
        cairo_close_path(cr);
        FillShaded(cr, Hex(0x3A9BF0), -6, 0, 20);
        SoftOutline(cr, Hex(0x3A9BF0), 2.5);
        for (const double r : {10.0, 18.0}) {
            cairo_new_path(cr);
            // Each arc spans 54 degrees above and below the axis, open to the right. Cairo joins
            // an arc to any current point with a straight line, so each one begins on a new path.
            cairo_arc(cr, 4, 0, r, -0.3 * kPi, 0.3 * kPi);
            SetColour(cr, Hex(0x3A9BF0));
            cairo_set_line_width(cr, 4);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        }
    }));
    out.push_back(CentredSprite("ui/icon/video", 64, 64, [](cairo_t* cr) {
        cairo_new_path(cr);
        RoundedRectPath(cr, -26, -18, 52, 36, 10);
        FillShaded(cr, Hex(0xE84A5F), 0, 0, 26);
        SoftOutline(cr, Hex(0xE84A5F), 2.5);
        cairo_new_path(cr);
        // The triangle reaches 11 to the right but 7 to the left. This puts its centre of mass at
        // x = -1, so it looks centred.
        cairo_move_to(cr, -7, -10);
        cairo_line_to(cr, 11, 0);
        cairo_line_to(cr, -7, 10);
        cairo_close_path(cr);
        SetColour(cr, Hex(0xFFFFFF));
        cairo_fill(cr);
    }));
}

// The fills are 8 units smaller than the frame both ways, so a centred fill leaves 4 units of
// frame visible all round.
void UiPainter::Bars(std::vector<Sprite>& out) const {
    Sprite frame = MakeSprite("ui/bar/frame", 256, 40, [](cairo_t* cr, int w, int h) {
        RoundedRectPath(cr, 2, 2, w - 4, h - 4, (h - 4) / 2.0);
        SetColour(cr, Hex(0x1F2A44, 0.85));
        cairo_fill_preserve(cr);
        SetColour(cr, Hex(0xFFFFFF));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    });
    // The round end is 2 + 18 = 20 units wide and must not stretch. Insets of 19 at top and bottom
    // leave the middle 2 of the 40 rows to stretch.
    frame.border = {20, 19, 20, 19};
    out.push_back(std::move(frame));
    for (const auto& [name, colour] : {std::pair{"ui/bar/energy_fill", Hex(0xFFB627)},
                                       std::pair{"ui/bar/exp_fill", Hex(0x3FD0E0)},
                                       std::pair{"ui/bar/boost_fill", Hex(0xFF5E5B)}}) {
        const Rgba c = colour;
        Sprite fill = MakeSprite(name, 248, 32, [&](cairo_t* cr, int w, int h) {
            RoundedRectPath(cr, 1, 1, w - 2, h - 2, (h - 2) / 2.0);
            VerticalGradient(cr, 1, h - 1, Lighter(c, 0.3), Darker(c, 0.1));
            // VerticalGradient leaves the pill as the current path, so it is dropped before the
            // highlight is added.
            cairo_new_path(cr);
            RoundedRectPath(cr, 8, 4, w - 16, (h - 2) * 0.3, 4);
            SetColour(cr, {1, 1, 1, 0.35});
            cairo_fill(cr);
        });
        // The same reckoning as for the frame: 1 + 15 = 16 for the round ends, and 2 of the 32
        // rows left to stretch.
        fill.border = {16, 15, 16, 15};
        fill.pivotX = 0;  // grows from the left
        out.push_back(std::move(fill));
    }
}

// The rim goes down first, then the sectors with their coins and numbers, and the pegs last so
// that they lie over the sector edges. Hub and pointer are separate sprites, so the wheel can turn
// without them.
void UiPainter::Wheel(std::vector<Sprite>& out) const {
    const Fonts& fonts = _fonts;
    out.push_back(CentredSprite("ui/wheel/wheel", 512, 512, [&](cairo_t* cr) {
        const double r = 236;
        const Rgba colours[] = {Hex(0xFF5E5B), Hex(0xFFB627), Hex(0x4CC552), Hex(0x3A9BF0)};
        cairo_new_path(cr);
        CirclePath(cr, 0, 0, r + 14);
        FillShaded(cr, Hex(0x8E44AD), 0, 0, r + 14);
        SoftOutline(cr, Hex(0x8E44AD), 3);
        for (size_t i = 0; i < WheelSectors().size(); ++i) {
            const WheelSector& s = WheelSectors()[i];
            // Clockwise from the top in picture space: angle 0 points up (-y).
            const double mid = -kPi / 2 + s.angle * kPi / 180;
            cairo_new_path(cr);
            cairo_move_to(cr, 0, 0);
            // Each slice reaches 22.5 degrees to either side of its middle. For angle 90, mid is
            // 0, so the slice points to the right.
            cairo_arc(cr, 0, 0, r, mid - kPi / 8, mid + kPi / 8);
            cairo_close_path(cr);
            // Blank sectors are pale. The prizes sit at odd indices, so i % 4 is 1 or 3 and their
            // colours alternate between amber and blue.
            const Rgba c = s.coins == 0 ? Hex(0xF2F2F2) : colours[i % 4];
            FillShaded(cr, c, 0, 0, r);
            SetColour(cr, Hex(0xFFFFFF));
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
            if (s.coins > 0) {
                cairo_save(cr);
                // This turns the canvas by the sector's own angle, so that up points outwards
                // along the slice. The coin can then be placed by its distance from the centre
                // alone, 0.8 of the radius.
                cairo_rotate(cr, mid + kPi / 2);
                cairo_translate(cr, 0, -r * 0.8);
                Coin(cr, 18);
                cairo_restore(cr);
            }
            // A fresh save is needed because the coin's shift has been undone with its rotation.
            // The number at 180 degrees is drawn upside down and stands upright once that sector
            // is turned to the top.
            cairo_save(cr);
            cairo_rotate(cr, mid + kPi / 2);
            // Four digits get a smaller size so that 1000 fits the narrowing slice.
            fonts.UseDisplay(cr, s.coins >= 1000 ? 40 : 46);
            if (s.coins > 0) {
                Fonts::CentredText(cr, std::to_string(s.coins), 0, -r * 0.5, Hex(0xFFFFFF), Hex(0x2C3E50), 6);
            } else {
                Fonts::CentredText(cr, "0", 0, -r * 0.5, Hex(0x9AA5B8), Hex(0xFFFFFF), 5);
            }
            cairo_restore(cr);
        }
        // Pegs on the rim between sectors; the tick sound follows them.
        for (int i = 0; i < 8; ++i) {
            // The first peg lies 22.5 degrees past the top and the rest follow every 45, which
            // puts them on the borders between sectors. Their distance of 240 lies just outside
            // the slices, on the rim that ends at 250.
            const double a = -kPi / 2 + kPi / 8 + i * kPi / 4;
            Ball(cr, std::cos(a) * (r + 4), std::sin(a) * (r + 4), 8, Hex(0xFFD54F), 1.5);
        }
    }));
    out.push_back(CentredSprite("ui/wheel/hub", 128, 128, [](cairo_t* cr) {
        Ball(cr, 0, 0, 44, Hex(0xFFC83D), 3);
        cairo_new_path(cr);
        StarPath(cr, 0, 0, 24, 5, 0.45);
        SetColour(cr, Hex(0xFFF1A8));
        cairo_fill(cr);
    }));
    out.push_back(CentredSprite("ui/wheel/pointer", 80, 112, [](cairo_t* cr) {
        // Points down onto the rim from above the wheel.
        cairo_new_path(cr);
        // The outline starts at the tip, goes up the left side, over the top in a half circle and
        // back down the right side to the tip.
        cairo_move_to(cr, 0, 46);
        cairo_curve_to(cr, -20, 10, -32, -10, -30, -24);
        cairo_arc(cr, 0, -24, 30, kPi, 2 * kPi);
        cairo_curve_to(cr, 32, -10, 20, 10, 0, 46);
        cairo_close_path(cr);
        FillShaded(cr, Hex(0xE84A5F), 0, -10, 40);
        SoftOutline(cr, Hex(0xE84A5F), 3);
        Ball(cr, 0, -24, 12, Hex(0xFFFFFF), 2);
    }));
}

void UiPainter::Road(std::vector<Sprite>& out) const {
    out.push_back(CentredSprite("ui/road/waypoint", 80, 80, [](cairo_t* cr) {
        cairo_new_path(cr);
        // The darker ellipse, 4 units lower, shows below the top one as the edge of a thick disc.
        EllipsePath(cr, 0, 4, 32, 24);
        SetColour(cr, Hex(0x8A5A2B));
        cairo_fill(cr);
        cairo_new_path(cr);
        EllipsePath(cr, 0, 0, 32, 24);
        FillShaded(cr, Hex(0xF4D58D), 0, 0, 32);
        SoftOutline(cr, Hex(0xC9A05A), 3);
    }));
    out.push_back(CentredSprite("ui/road/waypoint_done", 80, 80, [](cairo_t* cr) {
        cairo_new_path(cr);
        EllipsePath(cr, 0, 4, 32, 24);
        SetColour(cr, Hex(0x2E7D32));
        cairo_fill(cr);
        cairo_new_path(cr);
        EllipsePath(cr, 0, 0, 32, 24);
        FillShaded(cr, Hex(0x7ED957), 0, 0, 32);
        SoftOutline(cr, Hex(0x4CAF50), 3);
        cairo_new_path(cr);
        StarPath(cr, 0, 0, 12, 5, 0.45);
        SetColour(cr, Hex(0xFFFFFF));
        cairo_fill(cr);
    }));
    // The band and its edge lines run the full width without rounded ends, so copies laid side by
    // side join without a notch.
    Sprite path = MakeSprite("ui/road/path", 64, 32, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 4, w, h - 8);
        SetColour(cr, Hex(0xE7C07A));
        cairo_fill(cr);
        cairo_rectangle(cr, 0, 4, w, 3);
        cairo_rectangle(cr, 0, h - 7, w, 3);
        SetColour(cr, Hex(0xB8864A));
        cairo_fill(cr);
        for (int i = 0; i < 2; ++i) {
            cairo_new_path(cr);
            // Dashes cover x 8 to 24 and 40 to 56. The gap between them is 16, and 8 + 8 across
            // the seam gives 16 again, so the rhythm continues from tile to tile.
            RoundedRectPath(cr, 8 + i * 32, h / 2.0 - 3, 16, 6, 3);
            SetColour(cr, Hex(0xFFFFFF, 0.85));
            cairo_fill(cr);
        }
    });
    path.tileable = true;
    out.push_back(std::move(path));
    out.push_back(CentredSprite("ui/road/stick", 64, 112, [](cairo_t* cr) {
        // A flag on a pole: the marker that walks the road.
        cairo_new_path(cr);
        RoundedRectPath(cr, -4, -48, 8, 96, 4);
        FillShaded(cr, Hex(0x8D6E63), 0, 0, 20);
        cairo_new_path(cr);
        cairo_move_to(cr, 4, -46);
        // The lower edge repeats this wave 26 units further down, in the opposite direction, so
        // the cloth has the same height along its whole length.
        cairo_curve_to(cr, 18, -52, 24, -36, 30, -40);
        cairo_line_to(cr, 30, -14);
        cairo_curve_to(cr, 24, -10, 18, -26, 4, -20);
        cairo_close_path(cr);
        FillShaded(cr, Hex(0xE84A5F), 16, -32, 18);
        SoftOutline(cr, Hex(0xE84A5F), 2);
        Ball(cr, 0, -50, 7, Hex(0xFFC83D), 1.5);
        cairo_new_path(cr);
        EllipsePath(cr, 0, 48, 16, 6);
        SetColour(cr, Hex(0x000000, 0.25));
        cairo_fill(cr);
    }));
    out.push_back(CentredSprite("ui/road/egg_closed", 96, 112, [](cairo_t* cr) { GoldenEgg(cr, 70, 90); }));
    out.push_back(CentredSprite("ui/road/egg_cracked", 96, 112, [](cairo_t* cr) {
        // The middle frame of an opening: the egg wobbles, cracks and lets light through.
        cairo_rotate(cr, -0.12);
        // The egg has the same size as the closed one, so the two pictures match when swapped. The
        // tilt set above stays in force, so the crack leans with the shell.
        GoldenEgg(cr, 70, 90);
        cairo_new_path(cr);
        cairo_move_to(cr, -30, -6);
        cairo_line_to(cr, -16, -16);
        cairo_line_to(cr, -6, -4);
        cairo_line_to(cr, 6, -20);
        cairo_line_to(cr, 16, -8);
        cairo_line_to(cr, 30, -14);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        SetColour(cr, Hex(0xFFF8D0, 0.6));
        cairo_set_line_width(cr, 9);
        // A wide pale stroke and then a narrow dark one along the same path leave 3 units of glow
        // on each side of the crack.
        cairo_stroke_preserve(cr);
        SetColour(cr, Hex(0x8A5A00));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }));
    out.push_back(CentredSprite("ui/road/egg_open", 128, 112, [](cairo_t* cr) {
        // The two halves apart with coins bursting out.
        cairo_save(cr);
        // The lower half is drawn first, so the coins lie over its edge and seem to come out of
        // it. It is 70 wide, like the whole egg.
        cairo_translate(cr, 0, 12);
        cairo_new_path(cr);
        cairo_move_to(cr, -35, 0);
        for (int i = 0; i <= 6; ++i) {
            // Seven points from -35 to 35, with the odd ones 8 higher, form the broken edge. The
            // curves that follow close the bowl below it.
            cairo_line_to(cr, -35 + i * 70 / 6.0, i % 2 == 0 ? 0 : -8);
        }
        cairo_curve_to(cr, 35, 22, 20, 36, 0, 36);
        cairo_curve_to(cr, -20, 36, -35, 22, -35, 0);
        cairo_close_path(cr);
        FillShaded(cr, Hex(0xFFC93C), 0, 18, 36);
        SoftOutline(cr, Hex(0xE8A317), 3);
        cairo_restore(cr);
        for (const auto& [x, y] : {std::pair{-14.0, -6.0}, {10.0, -14.0}, {0.0, -30.0}, {24.0, -34.0}, {-26.0, -28.0}}) {
            cairo_save(cr);
            cairo_translate(cr, x, y);
            Coin(cr, 10);
            cairo_restore(cr);
        }
        cairo_save(cr);
        // The cap is drawn about its own origin, then thrown up to the right and tipped by 0.7
        // radians, about 40 degrees.
        cairo_translate(cr, 40, -34);
        cairo_rotate(cr, 0.7);
        cairo_new_path(cr);
        cairo_move_to(cr, -16, 0);
        for (int i = 0; i <= 4; ++i) {
            cairo_line_to(cr, -16 + i * 8, i % 2 == 0 ? 0 : 6);
        }
        cairo_curve_to(cr, 16, -14, 8, -22, 0, -22);
        cairo_curve_to(cr, -8, -22, -16, -14, -16, 0);
        cairo_close_path(cr);
        FillShaded(cr, Hex(0xFFC93C), 0, -10, 20);
        SoftOutline(cr, Hex(0xE8A317), 2.5);
        cairo_restore(cr);
        for (int i = 0; i < 8; ++i) {
            const double a = i * kPi / 4;
            cairo_new_path(cr);
            // Eight small four-pointed stars stand on an ellipse around (0, -10), 50 to each side
            // and 40 up and down. The first is at (50, -10).
            StarPath(cr, std::cos(a) * 50, -10 + std::sin(a) * 40, 5, 4, 0.35);
            SetColour(cr, Hex(0xFFF3B0));
            cairo_fill(cr);
        }
    }));
}

// The track repeats sideways; the other sprites here are single pictures drawn about their
// centres.
void UiPainter::Runner(std::vector<Sprite>& out) const {
    Sprite track = MakeSprite("ui/runner/track", 128, 48, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 6, w, h - 12);
        VerticalGradient(cr, 6, h - 6, Hex(0xB2EBF2), Hex(0x80DEEA));
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, 6, w, 4);
        cairo_rectangle(cr, 0, h - 10, w, 4);
        SetColour(cr, Hex(0x00838F));
        cairo_fill(cr);
        for (int i = 0; i < 4; ++i) {
            cairo_new_path(cr);
            // Dots at x 16, 48, 80 and 112 are 32 apart. Across the seam 16 + 16 is 32 as well, so
            // the row stays even when tiled.
            CirclePath(cr, 16 + i * 32, h / 2.0, 3);
            SetColour(cr, Hex(0xFFFFFF, 0.8));
            cairo_fill(cr);
        }
    });
    track.tileable = true;
    out.push_back(std::move(track));
    out.push_back(CentredSprite("ui/runner/cake", 80, 80, [](cairo_t* cr) {
        cairo_new_path(cr);
        RoundedRectPath(cr, -26, -6, 52, 28, 6);
        FillShaded(cr, Hex(0xF3C98B), 0, 8, 28);
        SoftOutline(cr, Hex(0xC9975A), 2.5);
        cairo_new_path(cr);
        cairo_move_to(cr, -26, -4);
        for (int i = 0; i <= 8; ++i) {
            // The icing's lower edge runs left to right in steps of 6.5, alternating between -4
            // and 4 for the drips. The path then returns over the domed top.
            cairo_line_to(cr, -26 + i * 6.5, (i % 2 == 0) ? -4 : 4);
        }
        cairo_line_to(cr, 26, -12);
        cairo_curve_to(cr, 20, -20, -20, -20, -26, -12);
        cairo_close_path(cr);
        FillShaded(cr, Hex(0xFF8FB8), 0, -8, 26);
        SoftOutline(cr, Hex(0xE0709A), 2);
        Ball(cr, 0, -20, 7, Hex(0xE53935), 1.5);
    }));
    out.push_back(CentredSprite("ui/runner/egg", 80, 80, [](cairo_t* cr) { GoldenEgg(cr, 44, 58); }));
    out.push_back(CentredSprite("ui/runner/runner", 96, 96, [](cairo_t* cr) {
        // A little snake mascot in a bubble that hops from stop to stop.
        Ball(cr, 0, 0, 40, Hex(0xFFFFFF), 3);
        cairo_new_path(cr);
        cairo_move_to(cr, -22, 18);
        // The body is one thick stroke with round ends. It stops at (14, -6), under the head that
        // is drawn next at (14, -12) with radius 11, so the neck has no visible end.
        cairo_curve_to(cr, -30, 0, -6, -4, -4, 6);
        cairo_curve_to(cr, -2, 18, 20, 16, 14, -6);
        SetColour(cr, Hex(0x3DBE4B));
        cairo_set_line_width(cr, 12);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        Ball(cr, 14, -12, 11, Hex(0x4CCB58), 2);
        for (const double side : {-1.0, 1.0}) {
            cairo_new_path(cr);
            CirclePath(cr, 14 + side * 5, -15, 3);
            SetColour(cr, Hex(0xFFFFFF));
            cairo_fill(cr);
            cairo_new_path(cr);
            // The pupils sit half a unit higher than the whites, so the mascot looks slightly
            // upwards.
            CirclePath(cr, 14 + side * 5, -15.5, 1.6);
            SetColour(cr, Hex(0x1A1A1A));
            cairo_fill(cr);
        }
    }));
}

// Chat, ranking and avatar pictures. The panel, the input box and the rows stretch, and their
// insets exceed the sum of edge gap and corner radius: for the panel 24 against 2 + 20.
void UiPainter::Social(std::vector<Sprite>& out) const {
    Sprite chat = MakeSprite("ui/chat/panel", 96, 96, [](cairo_t* cr, int w, int h) {
        RoundedRectPath(cr, 2, 2, w - 4, h - 4, 20);
        SetColour(cr, Hex(0x10182B, 0.72));
        cairo_fill_preserve(cr);
        SetColour(cr, Hex(0xFFFFFF, 0.35));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    });
    chat.border = {24, 24, 24, 24};
    out.push_back(std::move(chat));
    Sprite input = MakeSprite("ui/chat/input", 96, 48, [](cairo_t* cr, int w, int h) {
        RoundedRectPath(cr, 2, 2, w - 4, h - 4, 18);
        SetColour(cr, Hex(0xFFFFFF, 0.95));
        cairo_fill_preserve(cr);
        SetColour(cr, Hex(0x9AA5B8));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    });
    // Insets of 22 at top and bottom leave 4 of the 48 rows to stretch, so the box suits changes
    // in width better than in height.
    input.border = {22, 22, 22, 22};
    out.push_back(std::move(input));
    out.push_back(CentredSprite("ui/chat/send", 64, 64, [](cairo_t* cr) {
        Ball(cr, 0, 0, 26, Hex(0x3A9BF0), 2.5);
        cairo_new_path(cr);
        cairo_move_to(cr, -12, -12);
        cairo_line_to(cr, 14, 0);
        cairo_line_to(cr, -12, 12);
        // This point lies further in than the two tail corners and cuts the notch that makes the
        // shape a paper plane.
        cairo_line_to(cr, -6, 0);
        cairo_close_path(cr);
        SetColour(cr, Hex(0xFFFFFF));
        cairo_fill(cr);
    }));
    for (const auto& [name, c] : {std::pair{"ui/ranking/row", Hex(0x1F2A44, 0.6)},
                                  std::pair{"ui/ranking/row_self", Hex(0x2E9E48, 0.85)}}) {
        const Rgba colour = c;
        Sprite row = MakeSprite(name, 128, 40, [&](cairo_t* cr, int w, int h) {
            RoundedRectPath(cr, 1, 1, w - 2, h - 2, 12);
            SetColour(cr, colour);
            cairo_fill_preserve(cr);
            SetColour(cr, Hex(0xFFFFFF, 0.3));
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        });
        // The corner ends 1 + 12 = 13 units in, so 14 keeps it whole.
        row.border = {14, 14, 14, 14};
        out.push_back(std::move(row));
    }
    out.push_back(CentredSprite("ui/ranking/marker", 40, 40, [](cairo_t* cr) {
        cairo_new_path(cr);
        cairo_move_to(cr, 14, 0);
        cairo_line_to(cr, -10, -13);
        cairo_line_to(cr, -10, 13);
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        FillShaded(cr, Hex(0xFFC83D), 0, 0, 14);
        SoftOutline(cr, Hex(0xE8A317), 2.5);
    }));
    out.push_back(CentredSprite("ui/avatar/default", 128, 128, [](cairo_t* cr) { Face(cr, 58); }));
}

// The joystick base, the boost ring and the spinner pass false and so get no drop shadow; the knob
// and the boost button keep theirs.
void UiPainter::Controls(std::vector<Sprite>& out) const {
    out.push_back(CentredSprite("ui/joystick/base", 256, 256, [](cairo_t* cr) {
        cairo_new_path(cr);
        CirclePath(cr, 0, 0, 118);
        SetColour(cr, Hex(0x1F2A44, 0.35));
        cairo_fill_preserve(cr);
        SetColour(cr, Hex(0xFFFFFF, 0.6));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        cairo_new_path(cr);
        CirclePath(cr, 0, 0, 80);
        SetColour(cr, Hex(0xFFFFFF, 0.18));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        for (int i = 0; i < 4; ++i) {
            cairo_save(cr);
            // One triangle is drawn four times, a quarter turn apart. It spans 88 to 104 from the
            // centre, between the inner ring at 80 and the outer one at 118.
            cairo_rotate(cr, i * kPi / 2);
            cairo_new_path(cr);
            cairo_move_to(cr, 0, -104);
            cairo_line_to(cr, -12, -88);
            cairo_line_to(cr, 12, -88);
            cairo_close_path(cr);
            SetColour(cr, Hex(0xFFFFFF, 0.6));
            cairo_fill(cr);
            cairo_restore(cr);
        }
    }, false));
    out.push_back(CentredSprite("ui/joystick/knob", 128, 128, [](cairo_t* cr) {
        Ball(cr, 0, 0, 52, Hex(0xF2F5FA, 0.95), 3);
    }));
    out.push_back(CentredSprite("ui/boost/button", 192, 192, [](cairo_t* cr) {
        Ball(cr, 0, 0, 80, Hex(0xFF5E5B), 4);
        // A lightning bolt.
        cairo_new_path(cr);
        cairo_move_to(cr, 10, -52);
        cairo_line_to(cr, -26, 8);
        cairo_line_to(cr, -2, 8);
        cairo_line_to(cr, -12, 52);
        cairo_line_to(cr, 28, -10);
        cairo_line_to(cr, 4, -10);
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        SetColour(cr, Hex(0xB7332F));
        cairo_set_line_width(cr, 8);
        // The dark outline goes down first and the yellow fill covers its inner half, so 4 units
        // remain around the bolt.
        cairo_stroke_preserve(cr);
        SetColour(cr, Hex(0xFFE066));
        cairo_fill(cr);
    }));
    out.push_back(CentredSprite("ui/boost/fill", 192, 192, [](cairo_t* cr) {
        // A ring drawn over the button; the game shows part of it as the energy left.
        cairo_new_path(cr);
        CirclePath(cr, 0, 0, 88);
        SetColour(cr, Hex(0xC98A0B));
        cairo_set_line_width(cr, 14);
        // Three strokes of the same circle, each narrower, build a ring with a dark edge and a
        // bright core. The widest covers 81 to 95 from the centre: outside the button's radius of
        // 80 and just within the sprite's half width of 96.
        cairo_stroke_preserve(cr);
        SetColour(cr, Hex(0xFFE066));
        cairo_set_line_width(cr, 9);
        cairo_stroke_preserve(cr);
        SetColour(cr, Hex(0xFFFBE0));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }, false));
    out.push_back(CentredSprite("ui/loading/spinner", 128, 128, [](cairo_t* cr) {
        for (int i = 0; i < 8; ++i) {
            const double a = -kPi / 2 + i * kPi / 4;
            // From the top clockwise the dots grow from radius 6 to 14.4 and from 0.4 to 0.925
            // opacity, which gives a trail behind the last one. That dot reaches 44 + 14.4 = 58.4,
            // inside the half width of 64.
            Ball(cr, std::cos(a) * 44, std::sin(a) * 44, 6 + i * 1.2, Hex(0x4CC552, 0.4 + i * 0.075), 0);
        }
    }, false));
}

// The snake is drawn first and the two words last, so the text stays readable where they cross.
void UiPainter::Logo(std::vector<Sprite>& out) const {
    const Fonts& fonts = _fonts;
    out.push_back(CentredSprite("ui/logo", 640, 240, [&](cairo_t* cr) {
        // A snake curls under the title.
        cairo_new_path(cr);
        cairo_move_to(cr, -250, 70);
        cairo_curve_to(cr, -150, 120, -60, 20, 40, 70);
        // The curves meet at (40, 70), and the handles on both sides of it lie on one line, so the
        // body bends there without a kink.
        cairo_curve_to(cr, 120, 110, 190, 60, 240, 40);
        SetColour(cr, Hex(0x1E6B28));
        cairo_set_line_width(cr, 34);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The path is kept for two more strokes. Widths of 34 and 26 leave a dark edge of 4 on
        // each side, and the last one of 6 runs as a light stripe down the middle.
        cairo_stroke_preserve(cr);
        SetColour(cr, Hex(0x4CC552));
        cairo_set_line_width(cr, 26);
        cairo_stroke_preserve(cr);
        SetColour(cr, Hex(0xB9F18C, 0.7));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        // The head covers the body's end at (240, 40), which hides the round cap.
        Ball(cr, 246, 36, 24, Hex(0x4CC552), 3);
        for (const double dy : {-9.0, 9.0}) {
            cairo_new_path(cr);
            CirclePath(cr, 254, 36 + dy, 6);
            SetColour(cr, Hex(0xFFFFFF));
            cairo_fill(cr);
            cairo_new_path(cr);
            // The pupils lie 2 units further right than the whites, so the snake looks the way it
            // travels.
            CirclePath(cr, 256, 36 + dy, 3);
            SetColour(cr, Hex(0x1A1A1A));
            cairo_fill(cr);
        }
        fonts.UseDisplay(cr, 92);
        Fonts::CentredText(cr, "SNAKE", 0, -58, Hex(0xFFD93D), Hex(0x7A3E00), 14);
        // The font size belongs to the context, so it is set again before the smaller second word.
        fonts.UseDisplay(cr, 64);
        Fonts::CentredText(cr, "ARENA", 0, 22, Hex(0xFFFFFF), Hex(0x1F2A44), 12);
    }));
}

}  // namespace sa::baker
