#pragma once
// A named collection of sprites that is packed into atlas pages and described in a manifest.
// The main game art is one book; animation sheets can be further books with their own pages.
#include "Sprite.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace sa::baker {

class AtlasBook {
public:
    // Pages are written as `<baseName>_<n>.png`.
    explicit AtlasBook(std::string baseName, int maxPageSize = 2048, int padding = 2);

    // Throws std::invalid_argument on a duplicate name.
    void Add(Sprite sprite);
    const std::vector<Sprite>& Sprites() const { return _sprites; }

    // Packs and writes the pages into `folder`; returns {"atlases":[...], "sprites":{name: entry}}.
    nlohmann::json Write(const std::filesystem::path& folder) const;

private:
    std::string _baseName;
    int _maxPageSize;
    int _padding;
    std::vector<Sprite> _sprites;
};

}  // namespace sa::baker
