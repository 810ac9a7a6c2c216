/*
 * Wipes a surface and copies its contents back into memory through the SDL renderer.
 */
#include "render/RenderSurface.h"

#include <SDL.h>

#include "core/Log.h"
#include "render/SdlRuntime.h"

namespace sa::render {

void RenderSurface::Clear(const Color c) {
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    // Clipping stays off afterwards, so later drawing reaches the whole surface until a clip is
    // set again.
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_RenderClear(_renderer);
}

Image RenderSurface::ReadPixels() const {
    const PixelSize size = Size();
    Image image(size.w, size.h);
    if (image.Empty()) return image;
    // Rows are packed at 4 bytes a pixel, so a width of 100 gives a pitch of 400.
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.Bytes().data(), size.w * 4) != 0) {
        log::Error("!!! Screenshot ERROR !!! reading pixels failed: {}", SdlError());
        return Image{};
    }
    return image;
}

}  // namespace sa::render
