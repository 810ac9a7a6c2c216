#pragma once
// Content bundles: named sets of assets shipped in the streaming-assets folder, read off the main
// thread. A bundle file "<folder>/<bundle>.sabundle" holds a JSON manifest (each asset's kind and
// fields) and its pictures as PNG pages; an asset is turned into a template object on the main
// thread by the builder registered for its kind.
// The file layout is in platform/bundle_format.h.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/bundle_format.h"
#include "platform/engine_object.h"

namespace sa {

class GameObject;
class Texture2D;
struct BundleData;

// What an asset's builder gets: the asset's manifest entry and the bundle's decoded pages.
struct BundleAsset {
    std::string name;
    const nlohmann::json* fields = nullptr;
    std::vector<std::shared_ptr<const Texture2D>> pages;
};

// One asynchronous request; poll isDone() once per frame on the main thread.
class BundleRequest {
public:
    ~BundleRequest();
    // True once the result is known; the asset is then built (on this call's thread).
    bool isDone();
    // The loaded template object, or none when the bundle or asset could not be loaded.
    Ref<GameObject> asset() const { return _asset; }
    const std::string& error() const { return _error; }

private:
    friend class ContentBundles;
    struct Pending;
    std::unique_ptr<Pending> _pending;
    Ref<GameObject> _asset;
    std::string _error;
    bool _done = false;
};

class ContentBundles {
public:
    using Builder = std::function<void(GameObject& root, const BundleAsset& asset)>;

    static constexpr std::string_view kExtension = BundleFormat::kExtension;

    static void SetSourceFolder(std::filesystem::path folder);
    static const std::filesystem::path& SourceFolder();
    // Nothing to wait for: each bundle carries its own manifest, so this returns none.
    static std::shared_ptr<BundleRequest> Initialize();
    // Starts reading `bundle` for `assetName`; none when no source folder is set.
    static std::shared_ptr<BundleRequest> LoadAssetAsync(std::string bundle, std::string assetName);
    // The builder for assets of a kind (the manifest's "kind").
    static void RegisterKind(std::string kind, Builder builder);

};

}  // namespace sa
