/*
 * Keeps a table of named picture factories, builds a texture when it is first loaded and hands out
 * the same shared one afterwards.
 */
#include <map>

#include "core/Log.h"
#include "platform/image.h"

namespace sa {

namespace {

struct Entry {
    ImageResources::Factory factory;
    std::shared_ptr<Texture2D> loaded;
};

std::map<std::string, Entry, std::less<>>& Registry() {
    static std::map<std::string, Entry, std::less<>> registry;
    return registry;
}

}  // namespace

void ImageResources::Register(std::string name, Factory factory) {
    // Registering a name again also drops its cached texture, so the next Load uses the new
    // factory.
    Registry().insert_or_assign(std::move(name), Entry{std::move(factory), nullptr});
}

bool ImageResources::Has(std::string_view name) { return Registry().contains(name); }

std::shared_ptr<Texture2D> ImageResources::Load(std::string_view name) {
    const auto found = Registry().find(name);
    if (found == Registry().end()) {
        log::Error("!!! ImageResources.Load ERROR !!! No picture named {}", name);
        return nullptr;
    }
    Entry& entry = found->second;
    // A destroyed texture is built anew, and a failed build leaves null, so the next Load tries
    // again.
    if (!entry.loaded || entry.loaded->IsDestroyed()) entry.loaded = entry.factory ? entry.factory() : nullptr;
    if (!entry.loaded) log::Error("!!! ImageResources.Load ERROR !!! The picture {} could not be made", name);
    return entry.loaded;
}

}  // namespace sa
