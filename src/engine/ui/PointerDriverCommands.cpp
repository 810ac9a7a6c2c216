/*
 * Turns automation requests into pointer input and reports what it hit. Each command resolves its
 * place to a point in the UI's y-up pixels, acts through UiPointer, and writes the outcome to the
 * reply with points flipped back to y-down. Press, release and drag share one Hand, so a press in
 * one request can be released by a later one. Scroll and list do not touch that hand. Bad requests
 * are refused by throwing DriverError.
 */
#include "engine/ui/PointerDriverCommands.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiPointer.h"
#include "engine/ui/UiQuery.h"
#include "platform/engine_application.h"
#include "platform/engine_driver.h"
#include "platform/engine_gameobject.h"
#include "platform/engine_input.h"
#include "platform/engine_time.h"

namespace sa {
namespace {

using nlohmann::json;

// Each step of a drag runs a whole frame inside the command, so this bounds how long one request
// can hold up its reply.
constexpr int kMaxDragFrames = 600;
constexpr float kMaxWheelSteps = 1000.0f;

// The middle of the object's part on the screen and inside its list's view; refused when none of it shows.
Vec2 PointOfPath(const std::string& path) {
    // Several objects may match the path; the first one found is used.
    const auto found = UiQuery::FindByPath(path, false);
    if (found.empty()) throw DriverError("no shown object at " + path);
    auto* rect = found.front()->GetComponent<RectTransform>();
    if (!rect) throw DriverError(path + " is not on the UI");
    const UiQuery::ShownPart part = UiQuery::ShownPartOf(*rect);
    if (part.IsEmpty()) throw DriverError(path + " is not on the screen");
    return part.Middle();
}

// Points come and go as a screenshot counts them (origin top-left, y down); the UI model's run up.
Vec2 FromScreenshot(const Vec2 p) { return {p.x, static_cast<float>(Screen::height()) - p.y}; }
// The flip is its own inverse: on a screen 1080 high, y 100 becomes 980, and 980 becomes 100
// again.
Vec2 ToScreenshot(const Vec2 p) { return {p.x, static_cast<float>(Screen::height()) - p.y}; }

Vec2 PointIn(const json& place, const char* what) {
    if (place.is_array() && place.size() == 2 && place[0].is_number() && place[1].is_number()) {
        const Vec2 p{place[0].get<float>(), place[1].get<float>()};
        // A JSON number too large for a float can turn infinite on conversion, so finiteness is
        // checked after it.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) throw DriverError(std::string("\"") + what + "\" must be finite");
        return p;
    }
    throw DriverError(std::string("\"") + what + "\" must be a path or a point [x, y]");
}

// A place: a path (text) or a point [x, y] from the screen's top-left.
Vec2 PlaceOf(const json& place, const char* what) {
    if (place.is_string()) return PointOfPath(place.get<std::string>());
    return FromScreenshot(PointIn(place, what));
}

// A move [dx, dy] as a screenshot counts it (dy positive downwards).
Vec2 MoveOf(const json& move) {
    // A move is a difference, so only the sign of y changes and the screen height plays no part:
    // [0, 30] becomes (0, -30).
    const Vec2 d = PointIn(move, "by");
    return {d.x, -d.y};
}

// A request's own place: "path", or "x" and "y"; `fallback` when it names none.
Vec2 PlaceIn(const json& request, const Vec2 fallback, const bool required) {
    // A path wins when the request also carries x and y.
    if (request.contains("path")) return PlaceOf(request["path"], "path");
    if (request.contains("x") || request.contains("y")) {
        // Half a point is refused rather than filled in from the fallback.
        if (!request.contains("x") || !request.contains("y") || !request["x"].is_number() || !request["y"].is_number()) {
            throw DriverError("a point needs numbers \"x\" and \"y\"");
        }
        return FromScreenshot(PointIn(json::array({request["x"], request["y"]}), "x, y"));
    }
    if (required) throw DriverError("say where: \"path\", or \"x\" and \"y\"");
    return fallback;
}

json PointJson(const Vec2 p) { return json::array({p.x, p.y}); }
json ScreenPointJson(const Vec2 p) { return PointJson(ToScreenshot(p)); }

// A miss is written as an explicit null, so the key is present in the reply either way.
json PathOrNull(const Component* c) { return c ? json(UiQuery::PathOf(c->gameObject())) : json(nullptr); }

void ListReply(ScrollRect* list, json& reply) {
    reply["list"] = PathOrNull(list);
    if (list) reply["position"] = PointJson(list->normalizedPosition());
}

// The one simulated pointer and the last point it was at. Each action updates both Input's mouse
// state and the UiPointer, so code that polls the mouse and code driven by UI events see the same
// hand.
struct Hand {
    UiPointer pointer;
    Vec2 at{0.0f};

    void Down(const Vec2 p, json& reply) {
        at = p;
        Input::SetMousePosition(p);
        Input::SetMouseButton(0, true);
        // Looked up before the press is delivered, so the reply shows the list as it was
        // beforehand.
        ListReply(UiPointer::ListAt(p), reply);
        reply["pressed"] = PathOrNull(pointer.Down(p, 0, Time::unscaledTime()));
        reply["at"] = ScreenPointJson(p);
    }
    void MoveTo(const Vec2 p) {
        at = p;
        Input::SetMousePosition(p);
        pointer.Move(p, 0, Time::unscaledTime());
    }
    void Up(const Vec2 p, json& reply) {
        // The pointer is moved to the release point first, so letting go elsewhere counts as a
        // move there and then a release.
        MoveTo(p);
        Input::SetMouseButton(0, false);
        reply["clicked"] = PathOrNull(pointer.Up(p, 0, Time::unscaledTime()));
        reply["at"] = ScreenPointJson(p);
    }
};

void Press(Hand& hand, const json& request, json& reply) {
    if (hand.pointer.down()) throw DriverError("the pointer is already down; release it first");
    // The place is required here, so the empty fallback is never used.
    hand.Down(PlaceIn(request, {}, true), reply);
}

void Release(Hand& hand, const json& request, json& reply) {
    if (!hand.pointer.down()) throw DriverError("the pointer is not down");
    // Without a place of its own, the release happens where the hand last was.
    hand.Up(PlaceIn(request, hand.at, false), reply);
}

int FramesIn(const json& request) {
    if (!request.contains("frames")) return 10;
    const json& n = request["frames"];
    if (!n.is_number_integer() || n.get<int>() < 1 || n.get<int>() > kMaxDragFrames) {
        throw DriverError("\"frames\" must be 1.." + std::to_string(kMaxDragFrames));
    }
    return n.get<int>();
}

// Presses at one place, moves in equal steps with a frame before each, and by default releases at
// the end. The whole request is read before the hand goes down, so a bad one leaves the pointer
// up.
void Drag(Hand& hand, const json& request, json& reply) {
    if (hand.pointer.down()) throw DriverError("the pointer is already down; release it first");
    if (!request.contains("from")) throw DriverError("missing \"from\"");
    const Vec2 from = PlaceOf(request["from"], "from");
    Vec2 to = from;
    if (request.contains("to")) to = PlaceOf(request["to"], "to");
    else if (request.contains("by")) to = from + MoveOf(request["by"]);
    else throw DriverError("say where to: \"to\" or \"by\"");
    const int frames = FramesIn(request);
    const bool release = request.value("release", true);
    // A scratch reply: only "pressed" is kept from it, because "list" and "position" are to
    // describe the end of the drag.
    json pressReply;
    hand.Down(from, pressReply);
    reply["pressed"] = pressReply["pressed"];
    // The list is found at the start point, as the hand may end outside it, and held by Ref
    // because whole frames run before it is read again.
    const Ref<ScrollRect> list = UiPointer::ListAt(from);
    // One step of the hand per frame, as a finger moves across the screen.
    for (int i = 1; i <= frames && !Application::quitRequested(); ++i) {
        FrameLoop::RunFrame();
        // Counting from the start avoids summed rounding: y 100 to 200 in 4 frames gives 125, 150,
        // 175 and 200.
        hand.MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
    }
    // Read while the pointer has not yet been released by this command.
    reply["dragged"] = hand.pointer.dragging();
    // With "release" false the hand stays down at its last point, a later "release" request ends
    // the press, and the reply has no "clicked".
    if (release) {
        json up;
        hand.Up(to, up);
        reply["clicked"] = up["clicked"];
    }
    ListReply(list.get(), reply);
}

void Scroll(const json& request, json& reply) {
    const Vec2 at = PlaceIn(request, {}, true);
    const auto steps = [&request](const char* key) {
        // A missing axis counts as no movement, so a vertical scroll needs only "dy".
        if (!request.contains(key)) return 0.0f;
        const json& v = request[key];
        if (!v.is_number() || !std::isfinite(v.get<float>()) || std::fabs(v.get<float>()) > kMaxWheelSteps) {
            throw DriverError(std::string("\"") + key + "\" must be a number of wheel steps up to 1000");
        }
        return v.get<float>();
    };
    const Vec2 amount{steps("dx"), steps("dy")};
    ScrollRect* const list = UiPointer::ListAt(at);
    if (!list) throw DriverError("no scrolling list under that point");
    Input::SetMousePosition(at);
    // A temporary pointer turns the wheel, so a press held by the shared hand is left alone.
    UiPointer{}.Wheel(at, amount);
    ListReply(list, reply);
}

void List(const json& request, json& reply) {
    if (!request.contains("path") || !request["path"].is_string()) throw DriverError("missing string \"path\"");
    const std::string path = request["path"].get<std::string>();
    const auto found = UiQuery::FindByPath(path, true);
    ScrollRect* list = nullptr;
    // Takes the first match that has a ScrollRect, passing over other objects at the same path.
    for (GameObject* o : found) {
        if ((list = o->GetComponent<ScrollRect>()) != nullptr) break;
    }
    if (!list) throw DriverError("no scrolling list at " + path);
    ListReply(list, reply);
    reply["velocity"] = PointJson(list->velocity());
    reply["dragging"] = list->dragging();
}

}  // namespace

void PointerDriverCommands::Install() {
    // The three handlers share ownership of the hand, which keeps it alive between requests for as
    // long as any of them is registered.
    const auto hand = std::make_shared<Hand>();
    DriverCommands::Register("press", [hand](const json& rq, json& rp) { Press(*hand, rq, rp); });
    DriverCommands::Register("release", [hand](const json& rq, json& rp) { Release(*hand, rq, rp); });
    DriverCommands::Register("drag", [hand](const json& rq, json& rp) { Drag(*hand, rq, rp); });
    DriverCommands::Register("scroll", Scroll);
    DriverCommands::Register("list", List);
}

}  // namespace sa
