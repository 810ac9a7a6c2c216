// Any bytes as a content bundle: decoding never crashes, a bundle that decodes has a manifest
// object and encodes again to a bundle that decodes to the same pages, and its pages
// are read as pictures as the loader does.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/bundle_format.h"
#include "platform/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    nlohmann::json manifest;
    std::vector<std::vector<std::uint8_t>> pages;
    std::string error;
    if (!sa::BundleFormat::Decode(bytes, manifest, pages, error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (!manifest.is_object()) std::abort();
    const auto again = sa::BundleFormat::Encode(manifest, pages);
    nlohmann::json manifest2;
    std::vector<std::vector<std::uint8_t>> pages2;
    if (!sa::BundleFormat::Decode(again, manifest2, pages2, error) || pages2 != pages) std::abort();
    for (const auto& page : pages) {
        sa::Texture2D picture;
        (void)picture.LoadImage(page);
    }
    // What the loader looks up for an asset.
    const auto assets = manifest.find("assets");
    if (assets != manifest.end() && assets->is_object())
        for (const auto& [name, entry] : assets->items())
            if (const auto* found = sa::BundleFormat::FindAsset(manifest, name)) (void)sa::BundleFormat::KindOf(*found);
    (void)sa::BundleFormat::FindAsset(manifest, "armSnake");
    return 0;
}
