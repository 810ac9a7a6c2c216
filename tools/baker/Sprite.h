#pragma once
// One baked picture before packing: its stable name, pixels, pivot and optional nine-slice border.
#include <cairo.h>

#include <functional>
#include <memory>
#include <string>

namespace sa::baker {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Insets in pixels of the part of a panel that must not stretch.
struct SliceBorder {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
};

struct Sprite {
    std::string name;
    SurfacePtr surface;
    double pivotX = 0.5;  // 0 = left edge, 1 = right edge
    double pivotY = 0.5;  // 0 = top edge, 1 = bottom edge
    SliceBorder border;
    bool tileable = false;  // repeats seamlessly; the packer copies its edges outwards

    int Width() const { return cairo_image_surface_get_width(surface.get()); }
    int Height() const { return cairo_image_surface_get_height(surface.get()); }
};

using PaintFn = std::function<void(cairo_t*, int w, int h)>;

// Draws a w x h transparent sprite with `paint`; the context is freed before returning. While a
// BakeScale of k is in force the picture has k times the pixels, drawn from the same w x h units.
Sprite MakeSprite(std::string name, int w, int h, const PaintFn& paint);
// A sprite drawn by `draw` about its centre, with the painters' usual soft drop shadow unless
// `shadow` is false.
Sprite CentredSprite(std::string name, int w, int h, const std::function<void(cairo_t*)>& draw, bool shadow = true);

// Pixels per drawing unit of the sprites made while one is alive: 2 for the sharp copies that dense
// screens draw instead of enlarging the plain ones. Scales do not nest.
class BakeScale {
public:
    explicit BakeScale(int pixelsPerUnit);
    ~BakeScale();
    BakeScale(const BakeScale&) = delete;
    BakeScale& operator=(const BakeScale&) = delete;
    static int Current();

private:
    int _previous;
};

}  // namespace sa::baker
