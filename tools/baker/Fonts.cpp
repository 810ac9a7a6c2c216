/*
 * Loads up to two font files through FreeType, hands them to cairo and draws centred text with
 * them. A missing or unreadable display face falls back to the plain one, and a missing plain face
 * to the system's sans-serif. Callers select a face and size first, since CentredText uses
 * whatever the context currently holds.
 */
#include "Fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace sa::baker {

namespace {

// Cairo identifies user data by the address of the key, so its contents do not matter.
const cairo_user_data_key_t kFaceKey{};

void FaceDone(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

}  // namespace

// If FreeType does not start, both faces stay null and text still draws with the system font.
Fonts::Fonts(const std::filesystem::path& display, const std::filesystem::path& plain) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) {
        _library = lib;
        _display = display.empty() ? nullptr : Load(display);
        _plain = plain.empty() ? nullptr : Load(plain);
    }
}

Fonts::~Fonts() {
    if (_display != nullptr) {
        cairo_font_face_destroy(_display);
    }
    if (_plain != nullptr) {
        cairo_font_face_destroy(_plain);
    }
    // The library outlives faces cairo may still cache; it is released with the process.
}

cairo_font_face_t* Fonts::Load(const std::filesystem::path& file) {
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(_library), file.c_str(), 0, &face) != 0) {
        return nullptr;
    }
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    // Cairo does not free the FreeType face itself. Attaching it here delays FaceDone until cairo
    // drops its last reference, which may be after the destructor.
    cairo_font_face_set_user_data(cf, &kFaceKey, face, FaceDone);
    return cf;
}

void Fonts::UseDisplay(cairo_t* cr, double size) const {
    if (_display != nullptr) {
        cairo_set_font_face(cr, _display);
    } else {
        // UsePlain sets the size as well, hence the early return.
        UsePlain(cr, size);
        return;
    }
    cairo_set_font_size(cr, size);
}

void Fonts::UsePlain(cairo_t* cr, double size) const {
    if (_plain != nullptr) {
        cairo_set_font_face(cr, _plain);
    } else {
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    }
    cairo_set_font_size(cr, size);
}

void Fonts::CentredText(cairo_t* cr, std::string_view text, double cx, double cy, const Rgba& fill,
                        const Rgba& outline, double outlineWidth) {
    // Cairo needs a terminated string, which a string_view does not promise.
    const std::string s(text);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, s.c_str(), &ext);
    // Centres the visible ink, not the advance width. With width 40, bearing 2 and cx 100, x is 78
    // and the ink runs from 80 to 120.
    const double x = cx - ext.width / 2 - ext.x_bearing;
    const double y = cy - ext.height / 2 - ext.y_bearing;
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, s.c_str());
    if (outlineWidth > 0) {
        SetColour(cr, outline);
        cairo_set_line_width(cr, outlineWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Stroked before the fill, which then covers the inner half, so about half of outlineWidth
        // shows with an opaque fill.
        cairo_stroke_preserve(cr);
    }
    SetColour(cr, fill);
    cairo_fill(cr);
}

}  // namespace sa::baker
