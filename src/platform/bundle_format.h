#pragma once
// The content-bundle file: "SABNDL01", the manifest's length (u32, little-endian), the manifest
// (JSON: the bundle's assets and a "pages" list of {length, crc32}), then the PNG pages in that
// order. The asset baker writes it; the game's bundle loader reads it. A damaged page is refused.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sa {

class BundleFormat {
public:
    static constexpr std::string_view kExtension = ".sabundle";
    static constexpr std::string_view kMagic = "SABNDL01";

    // The manifest gets its "pages" list filled in.
    static std::vector<std::uint8_t> Encode(nlohmann::json manifest, const std::vector<std::vector<std::uint8_t>>& pngPages);
    // False with a reason for anything malformed or damaged.
    static bool Decode(const std::vector<std::uint8_t>& bytes, nlohmann::json& manifest,
                       std::vector<std::vector<std::uint8_t>>& pngPages, std::string& error);
    static std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);
    // The manifest entry of an asset (an object under "assets"), or none.
    static const nlohmann::json* FindAsset(const nlohmann::json& manifest, std::string_view assetName);
    // An entry's "kind" text; empty when it has none or it is not a text.
    static std::string KindOf(const nlohmann::json& entry);
};

}  // namespace sa
