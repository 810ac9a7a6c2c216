#pragma once
// Something to draw on: an SDL renderer with a size in device pixels. The window and the offscreen
// target both are one; the drawing code never knows which it has.
#include "render/Geometry.h"
#include "render/Image.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace sa::render {

class RenderSurface {
public:
    virtual ~RenderSurface() = default;
    RenderSurface(const RenderSurface&) = delete;
    RenderSurface& operator=(const RenderSurface&) = delete;

    SDL_Renderer* Renderer() const { return _renderer; }
    // Drawable size in device pixels (larger than the window's points on a HiDPI screen).
    virtual PixelSize Size() const = 0;
    // Shows what was drawn (the window) or does nothing (offscreen).
    virtual void Present() {}
    // True for the CPU renderer: the drawing code then prefers cached pre-scaled images.
    virtual bool IsSoftware() const = 0;

    // The pixels themselves when they live in memory (offscreen), for the CPU fast paths; else nullptr.
    virtual SDL_Surface* Pixels() const { return nullptr; }

    void Clear(Color c);
    // The current contents as RGBA bytes.
    Image ReadPixels() const;

protected:
    RenderSurface() = default;
    SDL_Renderer* _renderer = nullptr;
};

}  // namespace sa::render
