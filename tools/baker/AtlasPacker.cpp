/*
 * Packs rectangles in rows called shelves, opening a new shelf or page only when the existing ones
 * have no room. Sorting by falling height means a later rectangle is never taller than an open
 * shelf, so width decides whether it fits. Results go back under the original index, whatever the
 * packing order. Empty input gives no pages.
 */
#include "AtlasPacker.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

namespace sa::baker {

namespace {

// Doubles from 1, so 300 gives 512, 256 stays 256 and 0 gives 1.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) {
        p *= 2;
    }
    return p;
}

// The first rectangle fixes the height; used is the width taken so far, padding included.
struct Shelf {
    int y = 0, height = 0, used = 0;
};

struct Page {
    std::vector<Shelf> shelves;
    int bottom = 0;  // first free row below the last shelf
    int right = 0;   // widest extent used
};

}  // namespace

PackResult AtlasPacker::Pack(const std::vector<PackSize>& sizes) const {
    PackResult result;
    result.places.resize(sizes.size());
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Ties in height go by width, and the stable sort keeps equal sizes in input order, so the
    // layout is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return sizes[a].h != sizes[b].h ? sizes[a].h > sizes[b].h : sizes[a].w > sizes[b].w;
    });

    std::vector<Page> pages;
    for (const size_t i : order) {
        const int w = sizes[i].w + 2 * _pad;
        const int h = sizes[i].h + 2 * _pad;
        if (sizes[i].w <= 0 || sizes[i].h <= 0 || w > _max || h > _max) {
            throw std::invalid_argument("sprite of " + std::to_string(sizes[i].w) + "x" +
                                        std::to_string(sizes[i].h) + " does not fit a page");
        }
        bool placed = false;
        for (size_t p = 0; p < pages.size() && !placed; ++p) {
            Page& page = pages[p];
            for (Shelf& shelf : page.shelves) {
                if (h <= shelf.height && shelf.used + w <= _max) {
                    // Points at the sprite itself, inside its padding. With padding 2, two sprites
                    // 100 wide land at x = 2 and x = 106.
                    result.places[i] = {static_cast<int>(p), shelf.used + _pad, shelf.y + _pad};
                    shelf.used += w;
                    page.right = std::max(page.right, shelf.used);
                    placed = true;
                    break;
                }
            }
            if (!placed && page.bottom + h <= _max) {
                page.shelves.push_back({page.bottom, h, w});
                result.places[i] = {static_cast<int>(p), _pad, page.bottom + _pad};
                page.bottom += h;
                page.right = std::max(page.right, w);
                placed = true;
            }
        }
        if (!placed) {
            Page page;
            page.shelves.push_back({0, h, w});
            page.bottom = h;
            page.right = w;
            pages.push_back(page);
            result.places[i] = {static_cast<int>(pages.size() - 1), _pad, _pad};
        }
    }
    for (const Page& page : pages) {
        // The cap matters when rounding passes the limit: 700 under a limit of 1000 becomes 1024,
        // then 1000.
        result.pageSizes.push_back({std::min(_max, NextPowerOfTwo(page.right)),
                                    std::min(_max, NextPowerOfTwo(page.bottom))});
    }
    return result;
}

}  // namespace sa::baker
