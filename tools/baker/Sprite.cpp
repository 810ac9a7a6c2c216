/*
 * Makes cairo-backed sprites at a pixel scale shared by the whole program, which a BakeScale sets
 * while it lives and then puts back.
 */
#include "Sprite.h"

#include "Paint.h"

namespace sa::baker {

namespace {

int& Scale() {
    static int scale = 1;
    return scale;
}

}  // namespace

// A scale of zero or less counts as 1, so a surface never gets an empty or negative size from it.
BakeScale::BakeScale(const int pixelsPerUnit) : _previous(Scale()) { Scale() = pixelsPerUnit > 0 ? pixelsPerUnit : 1; }
BakeScale::~BakeScale() { Scale() = _previous; }
int BakeScale::Current() { return Scale(); }

Sprite MakeSprite(std::string name, int w, int h, const PaintFn& paint) {
    Sprite s;
    s.name = std::move(name);
    const int k = Scale();
    s.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * k, h * k));
    cairo_t* cr = cairo_create(s.surface.get());
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    // Painters keep working in w x h units: at scale 2, a 64 x 64 sprite has 128 x 128 pixels.
    cairo_scale(cr, k, k);
    paint(cr, w, h);
    cairo_destroy(cr);
    cairo_surface_flush(s.surface.get());
    return s;
}

Sprite CentredSprite(std::string name, const int w, const int h, const std::function<void(cairo_t*)>& draw,
                     const bool shadow) {
    Sprite s = MakeSprite(std::move(name), w, h, [&](cairo_t* cr, const int ww, const int hh) {
        cairo_translate(cr, ww / 2.0, hh / 2.0);
        draw(cr);
    });
    if (shadow) DropShadow(s.surface.get(), 2, 3, 2, 0.35);
    return s;
}

}  // namespace sa::baker
