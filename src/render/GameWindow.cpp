/*
 * Creates an SDL window with its renderer, presents frames and reports the size in pixels and in
 * points. Open fills the object step by step and gives up with null when a required step fails,
 * leaving the destructor to release what was already made. The software and synced flags are read
 * back from the renderer, because SDL may grant something other than what was asked.
 */
#include "render/GameWindow.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "core/Log.h"

namespace sa::render {

// A variable that is set but empty counts as unset.
bool DisplayAvailable() {
    const auto set = [](const char* name) {
        const char* const v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

std::unique_ptr<GameWindow> GameWindow::Open(const WindowOptions& options) {
    // From here an early return destroys the partly built window, whose destructor skips handles
    // that are still null.
    std::unique_ptr<GameWindow> window(new GameWindow());
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    window->_video = SdlLease(SdlPart::Video);
    if (!window->_video.Ok()) return nullptr;
    // Without a display SDL quietly picks a driver that shows nothing; a window there would be a
    // program running blind. Only an explicit SDL_VIDEODRIVER choice is taken as meant.
    const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    const char* const chosen = std::getenv("SDL_VIDEODRIVER");
    // An empty SDL_VIDEODRIVER counts as no choice; set to "dummy", it lets the invisible window
    // open.
    if ((driver == "offscreen" || driver == "dummy") && (chosen == nullptr || *chosen == '\0')) {
        log::Error("!!! Window ERROR !!! no display (video driver '{}')", driver);
        return nullptr;
    }

    const PixelSize size = options.phone ? PixelSize{720, 1280} : options.size;
    // With high DPI allowed, the drawable can hold more pixels than the window has points, so the
    // two sizes must not be mixed.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // The desktop variant keeps the current display mode instead of switching resolution.
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       size.w, size.h, flags);
    if (window->_window == nullptr) {
        log::Error("!!! Window ERROR !!! {}", SdlError());
        return nullptr;
    }
    window->_fullscreen = options.fullscreen;
    SDL_SetWindowMinimumSize(window->_window, 320, 320);

    const Uint32 sync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    window->_renderer = SDL_CreateRenderer(window->_window, -1, SDL_RENDERER_ACCELERATED | sync);
    if (window->_renderer == nullptr) {
        // No GPU driver: the CPU renderer still gives a playable window.
        log::Warning("### Window ### no accelerated renderer ({}); drawing on the CPU", SdlError());
        // This second request leaves out the vsync flag; the value of Synced comes from the query
        // below.
        window->_renderer = SDL_CreateRenderer(window->_window, -1, SDL_RENDERER_SOFTWARE);
        window->_software = true;
    }
    if (window->_renderer == nullptr) {
        log::Error("!!! Window ERROR !!! {}", SdlError());
        return nullptr;
    }
    // SDL's default for fills and lines ignores alpha; this makes translucent ones blend. Textures
    // carry their own blend mode.
    SDL_SetRenderDrawBlendMode(window->_renderer, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(window->_renderer, &info) == 0) {
        window->_software = window->_software || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        // Display::OpenWindow turns off the loop's own frame pacing when this is true. If the
        // query fails it stays false and that pacing remains.
        window->_synced = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        log::Info("### Window ### {}x{} points, renderer {}", size.w, size.h, info.name);
    }
    return window;
}

GameWindow::~GameWindow() {
    // The renderer goes before the window it draws into; the video lease, a member, is released
    // after both.
    if (_renderer != nullptr) SDL_DestroyRenderer(_renderer);
    if (_window != nullptr) SDL_DestroyWindow(_window);
}

PixelSize GameWindow::Size() const {
    PixelSize size;
    SDL_GetRendererOutputSize(_renderer, &size.w, &size.h);
    return size;
}

PixelSize GameWindow::PointSize() const {
    PixelSize size;
    SDL_GetWindowSize(_window, &size.w, &size.h);
    return size;
}

PointF GameWindow::PixelsPerPoint() const {
    const PixelSize pixels = Size();
    const PixelSize points = PointSize();
    // Avoids dividing by zero by falling back to one pixel per point. Otherwise 2560 pixels over
    // 1280 points gives 2.
    if (points.w <= 0 || points.h <= 0) return {1, 1};
    return {static_cast<float>(pixels.w) / static_cast<float>(points.w),
            static_cast<float>(pixels.h) / static_cast<float>(points.h)};
}

std::uint32_t GameWindow::WindowId() const { return SDL_GetWindowID(_window); }

void GameWindow::Present() { SDL_RenderPresent(_renderer); }

void GameWindow::ToggleFullscreen() {
    // A flag of 0 returns to a normal window.
    const Uint32 flag = _fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(_window, flag) == 0) {
        // Flipped only on success, so a failed switch leaves the flag matching the window.
        _fullscreen = !_fullscreen;
    } else {
        log::Warning("### Window ### full screen switch failed: {}", SdlError());
    }
}

}  // namespace sa::render
