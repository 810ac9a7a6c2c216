#pragma once
// A picture in memory drawn by SDL's CPU renderer: no display, no video subsystem, no GPU. Screenshots,
// the automation driver, tests and the benchmark draw here.
#include <memory>

#include "render/RenderSurface.h"

struct SDL_Surface;

namespace sa::render {

class OffscreenSurface final : public RenderSurface {
public:
    // Nullptr (and a log line) when the size is unusable or memory runs out.
    static std::unique_ptr<OffscreenSurface> Create(PixelSize size);
    ~OffscreenSurface() override;

    PixelSize Size() const override { return _size; }
    bool IsSoftware() const override { return true; }
    SDL_Surface* Pixels() const override { return _surface; }

private:
    OffscreenSurface() = default;
    SDL_Surface* _surface = nullptr;
    PixelSize _size;
};

// Largest side an offscreen picture may have; bigger requests are refused rather than allocated.
inline constexpr int kMaxOffscreenSide = 8192;

}  // namespace sa::render
