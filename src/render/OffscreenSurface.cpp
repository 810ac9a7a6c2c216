/*
 * Creates a block of pixels and a software renderer that draws into it, and frees both at the end.
 * Create returns either a complete target or null, so a caller never holds one without a renderer.
 */
#include "render/OffscreenSurface.h"

#include <SDL.h>

#include "core/Log.h"
#include "render/SdlRuntime.h"

namespace sa::render {

std::unique_ptr<OffscreenSurface> OffscreenSurface::Create(const PixelSize size) {
    if (size.w <= 0 || size.h <= 0 || size.w > kMaxOffscreenSide || size.h > kMaxOffscreenSide) {
        log::Error("!!! Offscreen ERROR !!! unusable size {}x{}", size.w, size.h);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot call it. On an early return the destructor
    // runs and frees whatever exists by then.
    std::unique_ptr<OffscreenSurface> target(new OffscreenSurface());
    target->_surface = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (target->_surface == nullptr) {
        log::Error("!!! Offscreen ERROR !!! {}", SdlError());
        return nullptr;
    }
    target->_renderer = SDL_CreateSoftwareRenderer(target->_surface);
    if (target->_renderer == nullptr) {
        log::Error("!!! Offscreen ERROR !!! {}", SdlError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(target->_renderer, SDL_BLENDMODE_BLEND);
    target->_size = size;
    return target;
}

OffscreenSurface::~OffscreenSurface() {
    // The renderer draws into the surface, so it has to go first.
    if (_renderer != nullptr) SDL_DestroyRenderer(_renderer);
    if (_surface != nullptr) SDL_FreeSurface(_surface);
}

}  // namespace sa::render
