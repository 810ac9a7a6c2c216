#include "Sprite.h"

namespace sa::baker {

Sprite MakeSprite(std::string name, int w, int h, const PaintFn& paint) {
    Sprite s;
    s.name = std::move(name);
    s.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    cairo_t* cr = cairo_create(s.surface.get());
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    paint(cr, w, h);
    cairo_destroy(cr);
    cairo_surface_flush(s.surface.get());
    return s;
}

}  // namespace sa::baker
