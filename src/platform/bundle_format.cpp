/*
 * Packs a JSON manifest and PNG pages into one byte buffer and takes such a buffer apart again.
 * Encode records each page's length and checksum in the manifest; Decode walks that list in the
 * same order to cut the pages out, so list order and byte order must agree. The two lookups then
 * read a decoded manifest without assuming its shape, answering null or an empty text. No state is
 * kept between calls.
 */
#include "platform/bundle_format.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace sa {

namespace {
void PutU32(std::vector<std::uint8_t>& out, const std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
}  // namespace

// Encode and Decode share this, so any change to it makes existing bundles fail their page check.
// Empty input never touches data and gives 0, the inverse of the all-ones start.
std::uint32_t BundleFormat::Crc32(const std::uint8_t* data, const std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The subtraction gives an all-ones mask when the low bit is set and zero otherwise, which
        // applies the xor without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::vector<std::uint8_t> BundleFormat::Encode(nlohmann::json manifest, const std::vector<std::vector<std::uint8_t>>& pngPages) {
    nlohmann::json pages = nlohmann::json::array();
    for (const auto& page : pngPages) pages.push_back({{"length", page.size()}, {"crc32", Crc32(page.data(), page.size())}});
    manifest["pages"] = std::move(pages);
    // Dumped only after "pages" is in place, because the length written next must cover the final
    // text.
    const std::string text = manifest.dump();
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    for (const auto& page : pngPages) out.insert(out.end(), page.begin(), page.end());
    return out;
}

// The result points into manifest, so it is valid only while that object lives unchanged.
const nlohmann::json* BundleFormat::FindAsset(const nlohmann::json& manifest, const std::string_view assetName) {
    if (!manifest.is_object()) return nullptr;
    const auto assets = manifest.find("assets");
    if (assets == manifest.end() || !assets->is_object()) return nullptr;
    const auto entry = assets->find(std::string(assetName));
    return entry != assets->end() && entry->is_object() ? &*entry : nullptr;
}

std::string BundleFormat::KindOf(const nlohmann::json& entry) {
    // A manifest is outside input: a "kind" of another type must not throw out of the loader.
    const auto kind = entry.is_object() ? entry.find("kind") : entry.end();
    return kind != entry.end() && kind->is_string() ? kind->get<std::string>() : std::string();
}

// On failure the outputs may be partly filled; use them only after true.
bool BundleFormat::Decode(const std::vector<std::uint8_t>& bytes, nlohmann::json& manifest,
                            std::vector<std::vector<std::uint8_t>>& pngPages, std::string& error) {
    const std::size_t head = kMagic.size() + 4;
    if (bytes.size() < head || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
        error = "not a content bundle";
        return false;
    }
    std::uint32_t length = 0;
    // Lowest byte first, as PutU32 wrote it: 02 01 00 00 gives 258.
    for (int i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(bytes[kMagic.size() + static_cast<std::size_t>(i)]) << (8 * i);
    // Compared by subtraction, which cannot wrap since the size is at least head: a 100-byte file
    // leaves 88 for the manifest.
    if (length > bytes.size() - head) {
        error = "the manifest runs past the end of the file";
        return false;
    }
    // With exceptions off, bad JSON yields a discarded value, which the is_object test below turns
    // away.
    manifest = nlohmann::json::parse(bytes.begin() + static_cast<std::ptrdiff_t>(head),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(head + length), nullptr, false);
    if (!manifest.is_object() || !manifest.contains("pages") || !manifest["pages"].is_array()) {
        error = "the manifest is not readable";
        return false;
    }
    std::size_t at = head + length;
    pngPages.clear();
    for (const auto& page : manifest["pages"]) {
        if (!page.is_object() || !page.contains("length") || !page["length"].is_number_unsigned() ||
            !page.contains("crc32") || !page["crc32"].is_number_unsigned()) {
            error = "a page entry is malformed";
            return false;
        }
        const auto size = page["length"].get<std::uint64_t>();
        // at never passes the end of the buffer, so the subtraction cannot wrap even for a huge
        // length.
        if (size > bytes.size() - at) {
            error = "a page runs past the end of the file";
            return false;
        }
        std::vector<std::uint8_t> data(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                       bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
        if (Crc32(data.data(), data.size()) != page["crc32"].get<std::uint32_t>()) {
            error = "a page is damaged";
            return false;
        }
        at += static_cast<std::size_t>(size);
        pngPages.push_back(std::move(data));
    }
    return true;
}

}  // namespace sa
