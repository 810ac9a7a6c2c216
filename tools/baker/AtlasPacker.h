#pragma once
// Places rectangles on as few square-ish pages as it can (shelf packing, tallest first).
// Pure geometry, so it is reused by every book of sprites (the main atlas, animation sheets).
#include <vector>

namespace sa::baker {

struct PackSize {
    int w = 0, h = 0;
};

struct PackPlace {
    int page = 0, x = 0, y = 0;
};

struct PackResult {
    std::vector<PackPlace> places;     // one per input, same order
    std::vector<PackSize> pageSizes;   // powers of two, each at most the page limit
};

class AtlasPacker {
public:
    // `padding` pixels are kept free around every rectangle.
    AtlasPacker(int maxPageSize, int padding) : _max(maxPageSize), _pad(padding) {}

    // Throws std::invalid_argument when a rectangle cannot fit on an empty page.
    PackResult Pack(const std::vector<PackSize>& sizes) const;

private:
    int _max;
    int _pad;
};

}  // namespace sa::baker
