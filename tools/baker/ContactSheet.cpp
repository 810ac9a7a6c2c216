/*
 * Lays sprites out row by row on one sheet, each in a square cell over a checker with its name
 * beneath. Tileable sprites are repeated to fill their cell, others are centred and shrunk when
 * too large. The cell size and column count follow from the scale, and the sheet is allocated once
 * from the row count before drawing starts.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sa::baker {

namespace {

// Repeated across the whole cell at half scale, so a seam shows at once.
void DrawTiled(cairo_t* cr, const Sprite& s, double x0, double y0, int cell, double scale) {
    // Save and restore confine the clip and the scaling to this cell; otherwise the next sprite
    // would inherit them.
    cairo_save(cr);
    cairo_rectangle(cr, x0 + 2, y0 + 2, cell - 4, cell - 4);
    cairo_clip(cr);
    cairo_translate(cr, x0 + 2, y0 + 2);
    cairo_scale(cr, scale * 0.5, scale * 0.5);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s.surface.get());
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void DrawFitted(cairo_t* cr, const Sprite& s, double x0, double y0, int cell, double scale) {
    // Leaves four pixels free on each side and never enlarges beyond scale. In a cell of 150, a
    // sprite 284 wide gets 142 / 284 = 0.5, while one 50 wide stays at scale 1.
    const double fit = std::min(scale, (cell - 8.0) / std::max(s.Width(), s.Height()));
    cairo_save(cr);
    cairo_translate(cr, x0 + (cell - s.Width() * fit) / 2, y0 + (cell - s.Height() * fit) / 2);
    cairo_scale(cr, fit, fit);
    cairo_set_source_surface(cr, s.surface.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

void WriteContactSheet(const std::filesystem::path& file, const std::vector<const Sprite*>& sprites,
                       const Fonts& fonts, double scale) {
    // Scales below 1 keep the cell at 150, so only the sprites get smaller.
    const int kCell = static_cast<int>(150 * std::max(1.0, scale));
    constexpr int kLabel = 22;
    // Fewer columns make up for wider cells: scale 2 gives 8 columns of 300, as wide as 16 of 150.
    // At least four remain.
    const int kColumns = std::max(4, static_cast<int>(16 / std::max(1.0, scale)));
    // Rounds up, so 33 sprites in 16 columns need (33 + 15) / 16 = 3 rows.
    const int rows = static_cast<int>((sprites.size() + static_cast<size_t>(kColumns) - 1) / static_cast<size_t>(kColumns));
    // An empty list still gets one row, because a sheet without height could not hold a picture.
    const SurfacePtr sheet(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kColumns * kCell, std::max(1, rows) * (kCell + kLabel)));
    cairo_t* cr = cairo_create(sheet.get());
    cairo_set_source_rgb(cr, 0.93, 0.94, 0.96);
    cairo_paint(cr);
    for (size_t i = 0; i < sprites.size(); ++i) {
        const Sprite& s = *sprites[i];
        const int col = static_cast<int>(i % static_cast<size_t>(kColumns));
        const int row = static_cast<int>(i / static_cast<size_t>(kColumns));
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
        if (s.tileable) {
            DrawTiled(cr, s, x0, y0, kCell, scale);
        } else {
            DrawFitted(cr, s, x0, y0, kCell, scale);
        }
        fonts.UsePlain(cr, 10);
        std::string label = s.name;
        // Keeps the last 23 characters plus three dots, 26 in all, as the end of a path-like name
        // tells sprites apart.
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
