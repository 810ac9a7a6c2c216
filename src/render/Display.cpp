#include "platform/render.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiQuery.h"
#include "platform/engine_gameobject.h"
#include "platform/engine_application.h"
#include "platform/engine_driver.h"
#include "render/AssetLibrary.h"
#include "render/Capture.h"
#include "render/GameRenderer.h"
#include "render/GameWindow.h"
#include "render/InputBridge.h"
#include "render/OffscreenSurface.h"
#include "render/Painter.h"
#include "render/SdlAudioBackend.h"
#include "render/UiDrawer.h"

namespace sa {

namespace {

using namespace render;

// What an open view holds; one per program, like the window it stands for.
struct View {
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<OffscreenSurface> offscreen;
    std::unique_ptr<Painter> painter;
    GameRenderer renderer;
    InputTranslator translator;
    InputBridge bridge;
    HookId inputHook = 0;
    HookId drawHook = 0;
    bool sound = false;

    RenderSurface& Surface() const { return window ? static_cast<RenderSurface&>(*window) : *offscreen; }
};

std::unique_ptr<View>& TheView() {
    static std::unique_ptr<View> view;
    return view;
}

// The art is read once and shared by the view and every screenshot.
AssetLibrary& Assets() {
    static std::unique_ptr<AssetLibrary> assets;
    if (!assets) assets = std::make_unique<AssetLibrary>(Application::streamingAssetsPath());
    return *assets;
}

void PollInput(View& view) {
    view.bridge.BeginFrame();
    const PointerSpace space{view.window->Size(), view.window->PixelsPerPoint()};
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        const InputEvent e = view.translator.Translate(event, space);
        switch (view.bridge.Feed(e, space.pixels)) {
            case InputBridge::WindowAction::ToggleFullscreen: view.window->ToggleFullscreen(); break;
            case InputBridge::WindowAction::Quit: Application::Quit(); break;
            case InputBridge::WindowAction::None: break;
        }
    }
    view.bridge.EndFrame();
}

void Hook(View& view) {
    View* const v = &view;
    if (view.window) view.inputHook = FrameLoop::AddHook(FrameHook::Input, [v] { PollInput(*v); });
    view.drawHook = FrameLoop::AddHook(FrameHook::Draw, [v] {
        v->renderer.DrawFrame(*v->painter);
        v->Surface().Present();
    });
}

bool Open(std::unique_ptr<View> view, const DisplayOptions& options) {
    Display::Close();
    view->painter = std::make_unique<Painter>(view->Surface(), Assets());
    const PixelSize size = view->Surface().Size();
    Screen::SetSize(size.w, size.h);
    if (options.sound) {
        AudioBackend::Install(std::make_unique<SdlAudioBackend>(
            std::make_unique<AudioOutput>(Application::streamingAssetsPath() / "sounds", true)));
        view->sound = true;
    }
    Hook(*view);
    TheView() = std::move(view);
    return true;
}

// A model rectangle (origin bottom-left) as the driver reports it: pixels from the top-left.
nlohmann::json RectJson(const UiRect& r) {
    return {{"x", r.x}, {"y", static_cast<float>(Screen::height()) - r.Top()}, {"w", r.width}, {"h", r.height}};
}

// Whether the element lies wholly inside the viewport of every scroll list above it, so none of it
// is scrolled out of sight.
bool InView(const Component& element, const UiRect& rect) {
    for (const UiRect& v : UiQuery::ScrollViewsAbove(element)) {
        if (rect.x < v.x - 0.5f || rect.y < v.y - 0.5f || rect.Right() > v.Right() + 0.5f || rect.Top() > v.Top() + 0.5f) return false;
    }
    return true;
}

// Whether a press at the control's middle reaches it; when it does not, what takes the press
// instead and whether that is another control (an overlap) or a backdrop drawn over the screen.
void Reach(Selectable& control, const UiRect& rect, nlohmann::json& item) {
    Graphic* const top = UiQuery::RaycastTop(rect.Center());
    const Selectable* const reached = top != nullptr ? top->gameObject().GetComponentInParent<Selectable>() : nullptr;
    const bool own = top != nullptr && (top->transform().IsChildOf(control.transform()) || reached == &control);
    item["reachable"] = own;
    if (own || top == nullptr) return;
    item["coveredBy"] = UiQuery::PathOf(top->gameObject());
    item["coveredByControl"] = reached != nullptr;
}

// {"cmd":"ui.layout"}: every shown control and every visible label with its screen rectangle, for
// checking an arrangement from the model: controls say whether a press reaches them, labels whether
// their text fits their rect as drawn and the pixel size it is drawn at; both whether a scroll list
// shows them whole.
void LayoutCommand(const nlohmann::json&, nlohmann::json& reply) {
    const auto surface = OffscreenSurface::Create({Screen::width(), Screen::height()});
    if (!surface) throw DriverError("no offscreen surface to measure text on");
    Painter painter(*surface, Assets());
    nlohmann::json controls = nlohmann::json::array();
    nlohmann::json labels = nlohmann::json::array();
    const std::vector<Graphic*> graphics = UiQuery::GraphicsInDrawOrder();
    // Backdrops that take presses (a popup's shade, a panel's background): a control wholly under
    // one drawn after it belongs to a screen the player cannot see or reach now.
    struct Backdrop {
        std::size_t order;
        UiRect rect;
        const Graphic* graphic;
    };
    std::vector<Backdrop> backdrops;
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        Graphic* const g = graphics[i];
        RectTransform* const rt = g->rectTransform();
        if (rt == nullptr || !g->raycastTarget || !UiQuery::IsShown(*g) || g->GetComponent<Selectable>() != nullptr) continue;
        backdrops.push_back({i, rt->ScreenRect(), g});
    }
    const auto underBackdrop = [&backdrops](const std::size_t order, const Selectable& control, const UiRect& r) {
        return std::any_of(backdrops.begin(), backdrops.end(), [&](const Backdrop& b) {
            return b.order > order && !b.graphic->transform().IsChildOf(control.transform()) && b.rect.x <= r.x + 0.5f &&
                   b.rect.y <= r.y + 0.5f && b.rect.Right() >= r.Right() - 0.5f && b.rect.Top() >= r.Top() - 0.5f;
        });
    };
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        Graphic* const g = graphics[i];
        RectTransform* const rt = g->rectTransform();
        if (rt == nullptr) continue;
        const UiRect rect = rt->ScreenRect();
        Selectable* const control = g->GetComponent<Selectable>();
        if (control != nullptr && UiQuery::IsShown(*control)) {
            nlohmann::json item{{"path", UiQuery::PathOf(control->gameObject())}, {"rect", RectJson(rect)},
                                {"inView", InView(*control, rect)}, {"underBackdrop", underBackdrop(i, *control, rect)}};
            Reach(*control, rect, item);
            controls.push_back(std::move(item));
        }
        const auto* const text = dynamic_cast<const Text*>(g);
        if (text == nullptr || !UiQuery::IsVisible(*text) || text->VisibleText().empty()) continue;
        labels.push_back({{"path", UiQuery::PathOf(text->gameObject())}, {"text", text->VisibleText()}, {"rect", RectJson(rect)},
                          {"fits", UiDrawer::TextFits(painter, *text)}, {"px", UiDrawer::DrawnTextSize(painter, *text)},
                          {"inView", InView(*text, rect)}});
    }
    reply["width"] = Screen::width();
    reply["height"] = Screen::height();
    reply["portrait"] = Screen::portrait();
    reply["controls"] = std::move(controls);
    reply["labels"] = std::move(labels);
}

}  // namespace

namespace render {

Image CaptureFrame(const PixelSize size) {
    const auto surface = OffscreenSurface::Create(size);
    if (!surface) return Image{};
    // The UI lays out on the screen size; draw at the picture's size, then put the screen back.
    const int screenW = Screen::width();
    const int screenH = Screen::height();
    Image picture;
    {
        Painter painter(*surface, Assets());
        GameRenderer renderer;
        renderer.DrawFrame(painter);
        picture = surface->ReadPixels();
    }
    Screen::SetSize(screenW, screenH);
    return picture;
}

}  // namespace render

bool ParseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    const auto number = [](const std::string_view s, int& out) {
        const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), out);
        return err == std::errc{} && end == s.data() + s.size() && out > 0 && out <= kMaxOffscreenSide;
    };
    int w = 0;
    int h = 0;
    if (!number(std::string_view(text).substr(0, x), w) || !number(std::string_view(text).substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

bool Display::OpenWindow(const DisplayOptions& options) {
    WindowOptions w;
    w.title = options.title;
    w.size = {options.width, options.height};
    w.phone = options.phone;
    w.vsync = options.vsync;
    w.fullscreen = options.fullscreen;
    auto view = std::make_unique<View>();
    view->window = GameWindow::Open(w);
    if (!view->window) return false;
    float dpi = 0.0f;
    if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0.0f) Screen::SetDpi(dpi);
    // With vsync the display paces the loop; pacing it twice would miss refreshes.
    if (view->window->Synced()) Application::SetTargetFrameRate(0);
    return Open(std::move(view), options);
}

bool Display::OpenOffscreen(const DisplayOptions& options) {
    auto view = std::make_unique<View>();
    const PixelSize size = options.phone ? PixelSize{720, 1280} : PixelSize{options.width, options.height};
    view->offscreen = OffscreenSurface::Create(size);
    if (!view->offscreen) return false;
    return Open(std::move(view), options);
}

void Display::Close() {
    std::unique_ptr<View>& view = TheView();
    if (!view) return;
    if (view->inputHook != 0) FrameLoop::RemoveHook(view->inputHook);
    if (view->drawHook != 0) FrameLoop::RemoveHook(view->drawHook);
    if (view->sound) AudioBackend::Install(nullptr);
    if (view->window) Application::SetTargetFrameRate(60);
    view.reset();
}

bool Display::IsOpen() { return TheView() != nullptr; }

bool Display::SaveScreenshot(const std::filesystem::path& file, int width, int height) {
    const std::unique_ptr<View>& view = TheView();
    if (width <= 0 || height <= 0) {
        const PixelSize size = view ? view->Surface().Size() : PixelSize{Screen::width(), Screen::height()};
        width = size.w;
        height = size.h;
    }
    const render::Image picture = render::CaptureFrame({width, height});
    if (picture.Empty()) return false;
    const bool ok = picture.SavePng(file);
    if (ok) log::Info("### Screenshot ### {}x{} written to {}", width, height, file.string());
    return ok;
}

bool Display::SaveLastFrame(const std::filesystem::path& file) {
    const std::unique_ptr<View>& view = TheView();
    if (!view) return SaveScreenshot(file);
    // A window's back buffer is undefined once presented; the same state is drawn again offscreen.
    if (view->window) return SaveScreenshot(file);
    const bool ok = view->Surface().ReadPixels().SavePng(file);
    if (ok) log::Info("### Screenshot ### last frame written to {}", file.string());
    return ok;
}

void Display::InstallDriverCommands() {
    DriverCommands::Register("ui.layout", LayoutCommand);
    DriverCommands::Register("screenshot", [](const nlohmann::json& request, nlohmann::json& reply) {
        if (!request.contains("file") || !request["file"].is_string() || request["file"].get<std::string>().empty()) {
            throw DriverError("screenshot needs a \"file\"");
        }
        const std::string file = request["file"].get<std::string>();
        const int width = request.value("width", 0);
        const int height = request.value("height", 0);
        if (width < 0 || height < 0 || width > kMaxOffscreenSide || height > kMaxOffscreenSide) {
            throw DriverError("screenshot size out of range");
        }
        if (!Display::SaveScreenshot(file, width, height)) throw DriverError("cannot write " + file);
        reply["file"] = file;
        reply["width"] = width > 0 ? width : Screen::width();
        reply["height"] = height > 0 ? height : Screen::height();
    });
}

}  // namespace sa
