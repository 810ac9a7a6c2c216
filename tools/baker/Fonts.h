#pragma once
// The typefaces the baker letters its pictures with (wheel amounts, logo, labels), loaded straight
// from font files so every machine bakes the same pictures.
#include "Paint.h"

#include <cairo.h>

#include <filesystem>
#include <string_view>

namespace sa::baker {

class Fonts {
public:
    // `display` is the rounded title face, `plain` the fallback and label face; either may be empty.
    Fonts(const std::filesystem::path& display, const std::filesystem::path& plain);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Selects the display face (or the plain one when no display face loaded) at `size` pixels.
    void UseDisplay(cairo_t* cr, double size) const;
    void UsePlain(cairo_t* cr, double size) const;

    // Draws `text` centred on (cx, cy) in the current face, with an outline when `outlineWidth` > 0.
    static void CentredText(cairo_t* cr, std::string_view text, double cx, double cy, const Rgba& fill,
                            const Rgba& outline, double outlineWidth);

private:
    cairo_font_face_t* Load(const std::filesystem::path& file);

    void* _library = nullptr;  // FT_Library, kept opaque so FreeType stays out of this header
    cairo_font_face_t* _display = nullptr;
    cairo_font_face_t* _plain = nullptr;
};

}  // namespace sa::baker
