#pragma once
// The game's one window: resizable, landscape by default or phone-shaped, synced to the display's
// refresh, drawn at full resolution on HiDPI screens, full screen on request (F11).
#include <memory>
#include <string>

#include "render/RenderSurface.h"
#include "render/SdlRuntime.h"

struct SDL_Window;

namespace sa::render {

struct WindowOptions {
    std::string title = "Snake Arena";
    PixelSize size{1280, 720};   // in window points
    bool phone = false;          // 720 x 1280 portrait instead of `size`
    bool vsync = true;
    bool fullscreen = false;
};

class GameWindow final : public RenderSurface {
public:
    // Nullptr (and a log line) when there is no display or no renderer.
    static std::unique_ptr<GameWindow> Open(const WindowOptions& options);
    ~GameWindow() override;

    PixelSize Size() const override;      // drawable pixels
    PixelSize PointSize() const;          // window points, what mouse events are measured in
    bool IsSoftware() const override { return _software; }
    // Presenting waits for the display's refresh, so it paces the frames by itself.
    bool Synced() const { return _synced; }
    void Present() override;

    void ToggleFullscreen();
    bool IsFullscreen() const { return _fullscreen; }
    // Device pixels per window point along x and y (2 on a typical HiDPI screen).
    PointF PixelsPerPoint() const;
    std::uint32_t WindowId() const;

private:
    GameWindow() = default;
    SdlLease _video;
    SDL_Window* _window = nullptr;
    bool _software = false;
    bool _synced = false;
    bool _fullscreen = false;
};

// Whether a display server is reachable by the environment ($DISPLAY or $WAYLAND_DISPLAY set).
bool DisplayAvailable();

}  // namespace sa::render
