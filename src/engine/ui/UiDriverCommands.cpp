/*
 * Carries out the driver's UI commands: each handler reads a JSON request, finds its target
 * through UiQuery and fills the reply, or throws DriverError with the reason. Clicks, by path or
 * by label text, both end in Press, which asks WhyNotPressable before it touches the control.
 * Install registers the handlers and keeps the id of its audio hook between calls, so a repeated
 * call replaces the hook.
 */
#include "engine/ui/UiDriverCommands.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/AudioBackend.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerDriverCommands.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiQuery.h"
#include "platform/engine_application.h"
#include "platform/engine_driver.h"
#include "platform/engine_gameobject.h"
#include "platform/engine_time.h"

namespace sa {
namespace {

using nlohmann::json;

std::string RequiredString(const json& request, const char* key) {
    const auto it = request.find(key);
    if (it == request.end() || !it->is_string()) throw DriverError(std::string("missing string \"") + key + "\"");
    return it->get<std::string>();
}

// Inactive objects are searched too, so a caller can report a hidden control as hidden instead of
// missing. When no match is active, the first one found is returned.
GameObject& ObjectAt(const std::string& path) {
    const auto found = UiQuery::FindByPath(path, true);
    if (found.empty()) throw DriverError("no object at " + path);
    // A shown match wins over hidden ones of the same path.
    const auto shown = std::find_if(found.begin(), found.end(), [](const GameObject* o) { return o->activeInHierarchy(); });
    return **(shown != found.end() ? shown : found.begin());
}

// Where a press on the control lands: the middle of its part on the screen (inside its list's view).
Vec2 PressPoint(Selectable& control) {
    auto* rect = control.GetComponent<RectTransform>();
    // Without a rectangle there is no middle to press. This point lies outside the screen, so the
    // raycast finds nothing there and no cover is reported.
    if (!rect) return {-1.0f, -1.0f};
    return UiQuery::ShownPartOf(*rect).Middle();
}

// A rectangle of the UI model (origin bottom-left) in screen pixels as a screenshot shows them:
// origin top-left, y down.
json ScreenRectJson(const UiRect& r) {
    // The top edge becomes y: on a screen 600 high, a rectangle at y 100 with height 50 has its
    // top at 150 and is reported at y 450.
    return {{"x", r.x}, {"y", static_cast<float>(Screen::height()) - r.Top()}, {"w", r.width}, {"h", r.height}};
}

bool MiddleOnScreen(Selectable& control) {
    auto* rect = control.GetComponent<RectTransform>();
    if (!rect) return true;
    // The middle of the whole rectangle, not of its shown part: on a screen 800 wide, a control
    // from x 700 to 1000 has its middle at 850 and is refused although 100 pixels of it show.
    const Vec2 middle = rect->ScreenRect().Center();
    return middle.x >= 0.0f && middle.y >= 0.0f && middle.x <= static_cast<float>(Screen::width()) &&
           middle.y <= static_cast<float>(Screen::height());
}

// Why a player could not press `control` now; empty when they could.
std::string WhyNotPressable(Selectable& control) {
    const std::string path = UiQuery::PathOf(control.gameObject());
    // A control pushed past the screen's edge cannot be pressed, even where a sliver of it shows.
    if (control.isActiveAndEnabled() && !MiddleOnScreen(control)) return "button " + path + " lies off screen";
    const UiRect screen{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    // A rectangle that meets the screen but not its clip can only be cut off by a list. This must
    // come before IsShown, which is false here as well and would give the vaguer answer "hidden".
    if (auto* rect = control.GetComponent<RectTransform>(); rect && control.isActiveAndEnabled() &&
                                                           rect->ScreenRect().Overlaps(screen) &&
                                                           !rect->ScreenRect().Overlaps(UiQuery::ClipOf(control))) {
        return "button " + path + " is scrolled out of its list's view";
    }
    if (!UiQuery::IsShown(control)) return "button " + path + " is hidden";
    if (!control.IsUsable()) return "button " + path + " is not usable";
    if (Graphic* top = UiQuery::RaycastTop(PressPoint(control))) {
        // A graphic inside the control, such as its label, is no cover, even if a nested control
        // is the nearest one above that graphic.
        const bool ownPart = top->transform().IsChildOf(control.transform());
        const Selectable* reached = top->gameObject().GetComponentInParent<Selectable>();
        if (!ownPart && reached != &control) return "button " + path + " is covered by " + UiQuery::PathOf(top->gameObject());
    }
    return {};
}

void Press(Selectable& control, json& reply) {
    // The refusal is thrown before anything is pressed, so a refused click leaves the control
    // untouched.
    if (const std::string why = WhyNotPressable(control); !why.empty()) throw DriverError(why);
    control.Press();
    reply["path"] = UiQuery::PathOf(control.gameObject());
}

void TextCommand(const json& request, json& reply) {
    const GameObject& object = ObjectAt(RequiredString(request, "path"));
    // Asked before the label search, which could otherwise answer with a label inside the field
    // instead of the field's own text.
    if (const auto* field = object.GetComponent<InputField>()) {
        reply["text"] = field->text();
        reply["shown"] = UiQuery::IsShown(*field);
        return;
    }
    const Text* label = UiQuery::LabelOf(object, true);
    if (!label) throw DriverError("no label at " + RequiredString(request, "path"));
    reply["text"] = label->VisibleText();
    // Stricter than for an input field: a label whose colour is fully transparent counts as not
    // shown.
    reply["shown"] = UiQuery::IsVisible(*label);
}

void TextsCommand(const json&, json& reply) {
    json items = json::array();
    // Draw order puts labels that lie on top later in the answer.
    for (Graphic* graphic : UiQuery::GraphicsInDrawOrder()) {
        const auto* label = dynamic_cast<const Text*>(graphic);
        if (!label || !UiQuery::IsVisible(*label)) continue;
        std::string visible = label->VisibleText();
        if (visible.empty()) continue;
        items.push_back({{"path", UiQuery::PathOf(label->gameObject())}, {"text", std::move(visible)}});
    }
    reply["items"] = std::move(items);
}

void ClickCommand(const json& request, json& reply) {
    if (request.contains("path")) {
        const std::string path = RequiredString(request, "path");
        GameObject& object = ObjectAt(path);
        auto* control = object.GetComponent<Selectable>();
        // An InputField is a Selectable too, so it has to be ruled out by its own test; text goes
        // into it through "type".
        if (!control || dynamic_cast<InputField*>(control)) throw DriverError("no button at " + path);
        Press(*control, reply);
        return;
    }
    const std::string text = RequiredString(request, "text");
    std::string refusal;
    // Several labels may read the same. The first whose control can be pressed wins: if one "OK"
    // is covered and a later one is free, the later one is clicked.
    for (Graphic* graphic : UiQuery::GraphicsInDrawOrder()) {
        const auto* label = dynamic_cast<const Text*>(graphic);
        if (!label || label->VisibleText() != text) continue;
        auto* control = label->gameObject().GetComponentInParent<Selectable>();
        if (!control || dynamic_cast<InputField*>(control)) continue;
        if (std::string why = WhyNotPressable(*control); !why.empty()) {
            // Kept only for the error at the end; when every candidate is refused, the last reason
            // is the one reported.
            refusal = std::move(why);
            continue;
        }
        Press(*control, reply);
        return;
    }
    throw DriverError(refusal.empty() ? "no shown button reads \"" + text + "\"" : refusal);
}

void TypeCommand(const json& request, json& reply) {
    const std::string path = RequiredString(request, "path");
    GameObject& object = ObjectAt(path);
    auto* field = object.GetComponent<InputField>();
    // The path may name an object that merely contains the input. Inactive children count, so a
    // hidden input gets the "hidden" error below.
    if (!field) field = object.GetComponentInChildren<InputField>(true);
    if (!field) throw DriverError("no text input at " + path);
    if (!UiQuery::IsShown(*field)) throw DriverError("text input " + path + " is hidden");
    if (!field->Type(RequiredString(request, "text"))) throw DriverError("text input " + path + " is not usable");
    // Read back from the field, so the reply tells what it holds now and not simply what was sent.
    reply["text"] = field->text();
}

// {"cmd":"resize","width":W,"height":H}: the screen takes that size, as a resized window does, and
// every screen is arranged for it at once.
void ResizeCommand(const json& request, json& reply) {
    constexpr int kMaxSide = 8192;
    const auto side = [&request](const char* key) {
        const auto it = request.find(key);
        // The type is tested before get, which throws its own error on a string. A fraction such
        // as 800.5 is refused, not rounded.
        if (it == request.end() || !it->is_number_integer() || it->get<int>() < 1 || it->get<int>() > kMaxSide) {
            throw DriverError(std::string("\"") + key + "\" must be 1.." + std::to_string(kMaxSide) + " pixels");
        }
        return it->get<int>();
    };
    // Both sides are checked before SetSize runs, so a bad height leaves the old size in place
    // even when the width is good.
    Screen::SetSize(side("width"), side("height"));
    reply["width"] = Screen::width();
    reply["height"] = Screen::height();
    reply["portrait"] = Screen::portrait();
}

// Zero means no hook has been added yet.
HookId& AudioHook() {
    static HookId id = 0;
    return id;
}

}  // namespace

void UiDriverCommands::Install() {
    DriverCommands::Register("text", TextCommand);
    DriverCommands::Register("texts", TextsCommand);
    DriverCommands::Register("click", ClickCommand);
    DriverCommands::Register("type", TypeCommand);
    DriverCommands::Register("resize", ResizeCommand);
    DriverCommands::SetObjectDetail([](const GameObject& object, json& item) {
        // Objects without a RectTransform get no "rect" entry.
        if (auto* rect = object.GetComponent<RectTransform>()) item["rect"] = ScreenRectJson(rect->ScreenRect());
    });
    PointerDriverCommands::Install();
    // Two hooks would step the audio twice a frame, and a 1 s clip would end after half a second.
    if (AudioHook() != 0) FrameLoop::RemoveHook(AudioHook());
    // Current is looked up every frame, so a backend installed later is stepped without a new
    // hook. Unscaled time keeps sounds running out at their real length when game time is slowed
    // or paused.
    AudioHook() = FrameLoop::AddHook(FrameHook::Tweens, [] { AudioBackend::Current().Update(Time::unscaledDeltaTime()); });
}

}  // namespace sa
