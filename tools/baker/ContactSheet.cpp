#include "ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sa::baker {

void WriteContactSheet(const std::filesystem::path& file, const std::vector<const Sprite*>& sprites,
                       const Fonts& fonts) {
    constexpr int kCell = 150;
    constexpr int kLabel = 22;
    constexpr int kColumns = 16;
    const int rows = static_cast<int>((sprites.size() + kColumns - 1) / kColumns);
    const SurfacePtr sheet(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kColumns * kCell, std::max(1, rows) * (kCell + kLabel)));
    cairo_t* cr = cairo_create(sheet.get());
    cairo_set_source_rgb(cr, 0.93, 0.94, 0.96);
    cairo_paint(cr);
    for (size_t i = 0; i < sprites.size(); ++i) {
        const Sprite& s = *sprites[i];
        const int col = static_cast<int>(i % kColumns);
        const int row = static_cast<int>(i / kColumns);
        const double x0 = col * kCell;
        const double y0 = row * (kCell + kLabel);
        // A checker behind each sprite makes transparency visible.
        for (int cy = 0; cy < kCell / 10; ++cy) {
            for (int cx = 0; cx < kCell / 10; ++cx) {
                cairo_rectangle(cr, x0 + cx * 10, y0 + cy * 10, 10, 10);
                const double v = ((cx + cy) % 2 == 0) ? 0.86 : 0.78;
                cairo_set_source_rgb(cr, v, v, v);
                cairo_fill(cr);
            }
        }
        const double scale = std::min(1.0, (kCell - 8.0) / std::max(s.Width(), s.Height()));
        cairo_save(cr);
        cairo_translate(cr, x0 + (kCell - s.Width() * scale) / 2, y0 + (kCell - s.Height() * scale) / 2);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, s.surface.get(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        fonts.UsePlain(cr, 10);
        std::string label = s.name;
        if (label.size() > 26) {
            label = "..." + label.substr(label.size() - 23);
        }
        Fonts::CentredText(cr, label, x0 + kCell / 2.0, y0 + kCell + kLabel / 2.0, Hex(0x1F2A44), {}, 0);
    }
    cairo_destroy(cr);
    if (cairo_surface_write_to_png(sheet.get(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace sa::baker
