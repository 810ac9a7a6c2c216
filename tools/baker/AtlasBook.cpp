/*
 * Collects uniquely named sprites, draws them onto shared PNG pages and returns JSON that says
 * where each one landed. Write lists the sizes in sprite order, so one index joins a sprite, its
 * size and its place in the packing result. Pages are composed in memory and saved only once the
 * last sprite is drawn. The sprites stay in the book afterwards, so a caller can still read them.
 */
#include "AtlasBook.h"

#include "AtlasPacker.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace sa::baker {

namespace {

// Copies `pad` rows and columns of edge pixels outwards so a tiled sprite filters cleanly.
void Extrude(cairo_surface_t* page, int x, int y, int w, int h, int pad) {
    // Works on raw pixels, so the page must use four bytes per pixel and be flushed beforehand.
    // The stride is in bytes, which is why the row offset is added before the cast.
    unsigned char* data = cairo_image_surface_get_data(page);
    const int stride = cairo_image_surface_get_stride(page);
    const int pw = cairo_image_surface_get_width(page);
    const int ph = cairo_image_surface_get_height(page);
    auto at = [&](int px, int py) -> std::uint32_t& {
        return reinterpret_cast<std::uint32_t*>(data + py * stride)[px];
    };
    for (int yy = y - pad; yy < y + h + pad; ++yy) {
        for (int xx = x - pad; xx < x + w + pad; ++xx) {
            // Padding that would fall off the page is skipped.
            if (xx < 0 || yy < 0 || xx >= pw || yy >= ph) {
                continue;
            }
            if (xx >= x && xx < x + w && yy >= y && yy < y + h) {
                // The sprite's own pixels are only read, so the order in which the padding is
                // filled does not matter.
                continue;
            }
            // Wrap, so the padding continues the tile as the repeat would.
            const int sx = x + ((xx - x) % w + w) % w;
            // C++ remainders can be negative, hence the added h and second modulo. With y = 10 and
            // h = 4, row 9 gives -1, then 3, so it copies row 13; row 14 copies row 10.
            const int sy = y + ((yy - y) % h + h) % h;
            at(xx, yy) = at(sx, sy);
        }
    }
}

}  // namespace

AtlasBook::AtlasBook(std::string baseName, int maxPageSize, int padding)
    : _baseName(std::move(baseName)), _maxPageSize(maxPageSize), _padding(padding) {}

void AtlasBook::Add(Sprite sprite) {
    // Names become keys of one JSON object in Write, where a second sprite of the same name would
    // replace the first. Checking before the push leaves the book unchanged when this throws.
    const bool taken = std::any_of(_sprites.begin(), _sprites.end(),
                                   [&](const Sprite& s) { return s.name == sprite.name; });
    if (taken) {
        throw std::invalid_argument("sprite named twice: " + sprite.name);
    }
    _sprites.push_back(std::move(sprite));
}

nlohmann::json AtlasBook::Write(const std::filesystem::path& folder) const {
    std::vector<PackSize> sizes;
    sizes.reserve(_sprites.size());
    for (const Sprite& s : _sprites) {
        sizes.push_back({s.Width(), s.Height()});
    }
    const PackResult packed = AtlasPacker(_maxPageSize, _padding).Pack(sizes);

    std::vector<SurfacePtr> pages;
    nlohmann::json atlases = nlohmann::json::array();
    for (size_t p = 0; p < packed.pageSizes.size(); ++p) {
        pages.emplace_back(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, packed.pageSizes[p].w, packed.pageSizes[p].h));
        atlases.push_back({{"file", _baseName + "_" + std::to_string(p) + ".png"},
                           {"w", packed.pageSizes[p].w},
                           {"h", packed.pageSizes[p].h}});
    }

    nlohmann::json entries = nlohmann::json::object();
    for (size_t i = 0; i < _sprites.size(); ++i) {
        const Sprite& s = _sprites[i];
        const PackPlace& at = packed.places[i];
        cairo_surface_t* page = pages[static_cast<size_t>(at.page)].get();
        cairo_t* cr = cairo_create(page);
        // SOURCE replaces the page pixels, alpha included, instead of blending with them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, s.surface.get(), at.x, at.y);
        cairo_rectangle(cr, at.x, at.y, s.Width(), s.Height());
        cairo_fill(cr);
        cairo_destroy(cr);
        // Finishes cairo's pending drawing before Extrude touches the memory directly; mark_dirty
        // below then tells cairo that the pixels changed.
        cairo_surface_flush(page);
        if (s.tileable) {
            Extrude(page, at.x, at.y, s.Width(), s.Height(), _padding);
            cairo_surface_mark_dirty(page);
        }
        nlohmann::json e = {{"atlas", atlases[static_cast<size_t>(at.page)]["file"]},
                            {"x", at.x},
                            {"y", at.y},
                            {"w", s.Width()},
                            {"h", s.Height()},
                            {"pivot", {s.pivotX, s.pivotY}}};
        // Borders and the tileable flag are written only when set, so a reader must treat a
        // missing key as none.
        if (s.border.Any()) {
            e["border"] = {s.border.left, s.border.top, s.border.right, s.border.bottom};
        }
        if (s.tileable) {
            e["tileable"] = true;
        }
        entries[s.name] = std::move(e);
    }

    for (size_t p = 0; p < pages.size(); ++p) {
        const auto file = folder / atlases[p]["file"].get<std::string>();
        // A failure here throws with the earlier pages already on disk.
        if (cairo_surface_write_to_png(pages[p].get(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
            throw std::runtime_error("cannot write " + file.string());
        }
    }
    return {{"atlases", atlases}, {"sprites", entries}};
}

}  // namespace sa::baker
