/*
 * Loads a bundle on a worker thread and turns one of its assets into a template on the thread that
 * polls for it. LoadAssetAsync starts the reading, unpacking and picture decoding; isDone collects
 * the result, picks the builder for the asset's kind and registers the template. The folder must
 * be set before a load starts, while a builder is needed only when the result is collected. The
 * registry has no lock: the worker never touches it, and the other calls belong on one thread.
 */
#include "platform/bundles.h"

#include <fstream>
#include <future>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/image.h"

namespace sa {

namespace {

// Checked before the buffer is allocated, so an oversized file costs no memory.
constexpr std::size_t kMaxBundleBytes = 256u * 1024u * 1024u;

struct Registry {
    std::filesystem::path folder;
    std::map<std::string, ContentBundles::Builder, std::less<>> kinds;
};
Registry& Reg() {
    static Registry registry;
    return registry;
}

}  // namespace

// What the worker thread hands back: the manifest and the decoded pages.
struct BundleData {
    nlohmann::json manifest;
    std::vector<std::shared_ptr<const Texture2D>> pages;
    // Empty means success; isDone looks at this before it uses the other two.
    std::string error;
};

struct BundleRequest::Pending {
    std::future<BundleData> future;
    std::string bundle;
    std::string assetName;
};

// Defined where Pending is complete, so it can be deleted. Dropping an unfinished request waits
// for its worker, because the future comes from std::async.
BundleRequest::~BundleRequest() = default;

void ContentBundles::SetSourceFolder(std::filesystem::path folder) { Reg().folder = std::move(folder); }
const std::filesystem::path& ContentBundles::SourceFolder() { return Reg().folder; }
std::shared_ptr<BundleRequest> ContentBundles::Initialize() { return nullptr; }

// A second builder for the same kind replaces the first, but templates already registered keep the
// copy they captured.
void ContentBundles::RegisterKind(std::string kind, Builder builder) { Reg().kinds[std::move(kind)] = std::move(builder); }

// Null means the load was refused before it began; later failures are reported through the
// request.
std::shared_ptr<BundleRequest> ContentBundles::LoadAssetAsync(std::string bundle, std::string assetName) {
    if (Reg().folder.empty()) return nullptr;
    // Only a plain bundle name: no folders, so a name can never reach outside the assets folder.
    if (bundle.empty() || bundle.find_first_of("/\\") != std::string::npos || bundle.find("..") != std::string::npos) {
        return nullptr;
    }
    auto request = std::make_shared<BundleRequest>();
    request->_pending = std::make_unique<BundleRequest::Pending>();
    request->_pending->bundle = bundle;
    request->_pending->assetName = std::move(assetName);
    const std::filesystem::path file = Reg().folder / (bundle + std::string(kExtension));
    // The async policy is required: a deferred task never reports ready to the zero wait in
    // isDone, so the request would never finish. Only the path is captured, by copy.
    request->_pending->future = std::async(std::launch::async, [file] {
        BundleData data;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            data.error = "no bundle at " + file.string();
            return data;
        }
        std::vector<std::uint8_t> bytes;
        in.seekg(0, std::ios::end);
        // tellg gives -1 on failure; clamped to 0, it leaves an empty buffer that Decode rejects.
        const auto size = static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg()));
        if (size > kMaxBundleBytes) {
            data.error = "the bundle is too large";
            return data;
        }
        bytes.resize(size);
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
        std::vector<std::vector<std::uint8_t>> pngs;
        if (!BundleFormat::Decode(bytes, data.manifest, pngs, data.error)) return data;
        for (const auto& png : pngs) {
            auto texture = std::make_shared<Texture2D>();
            if (!texture->LoadImage(png)) {
                data.error = "a page is not a readable picture";
                return data;
            }
            data.pages.push_back(std::move(texture));
        }
        return data;
    });
    return request;
}

bool BundleRequest::isDone() {
    if (_done) return true;
    if (!_pending || _pending->future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    // Set before the result is examined because get() can be called only once, and every failure
    // below also counts as done.
    _done = true;
    BundleData data = _pending->future.get();
    if (!data.error.empty()) {
        _error = std::move(data.error);
        return true;
    }
    const nlohmann::json* entry = BundleFormat::FindAsset(data.manifest, _pending->assetName);
    if (entry == nullptr) {
        _error = "the bundle has no asset " + _pending->assetName;
        return true;
    }
    const std::string kind = BundleFormat::KindOf(*entry);
    const auto builder = Reg().kinds.find(kind);
    if (builder == Reg().kinds.end()) {
        _error = "no builder for assets of kind '" + kind + "'";
        return true;
    }
    // The asset becomes a template, built once per bundle and asset and cloned by whoever asked.
    const std::string path = "bundles/" + _pending->bundle + "/" + _pending->assetName;
    // The factory outlives this call (a template destroyed is built again), so it owns its fields.
    auto fields = std::make_shared<const nlohmann::json>(*entry);
    // The asset holds a bare pointer into fields, so the lambda below must capture both.
    BundleAsset asset{_pending->assetName, fields.get(), std::move(data.pages)};
    const ContentBundles::Builder build = builder->second;
    Templates::Register(path, [build, asset, fields](GameObject& root) { build(root, asset); });
    // Load comes after Register, which is what makes the path known.
    _asset = Templates::Load(path);
    if (!_asset) _error = "the asset could not be built";
    return true;
}

}  // namespace sa
