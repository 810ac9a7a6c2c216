#include "net/view/RoomCallbacks.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "core/Log.h"
#include "platform/engine_gameobject.h"

namespace sa {
namespace {

// Never destroyed: components may still be freed while the process ends.
std::vector<RoomCallbacks*>& Targets() {
    static auto* const targets = new std::vector<RoomCallbacks*>;
    return *targets;
}

bool MayHear(RoomCallbacks& t) {
    const auto* c = dynamic_cast<const Component*>(&t);
    if (!c) return true;  // not a component: always listening
    return c->isActiveAndEnabled() && !c->gameObject().isTemplate();
}

}  // namespace

RoomCallbacks::RoomCallbacks() { Targets().push_back(this); }
RoomCallbacks::RoomCallbacks(const RoomCallbacks&) { Targets().push_back(this); }
RoomCallbacks::~RoomCallbacks() { std::erase(Targets(), this); }

void netview::ForEachRoomCallback(const char* what, void (*call)(RoomCallbacks&, const void*), const void* arg) {
    // A notice may create or destroy targets: walk a snapshot and skip those gone meanwhile.
    const std::vector<RoomCallbacks*> snapshot = Targets();
    for (RoomCallbacks* t : snapshot) {
        const auto& now = Targets();
        if (std::find(now.begin(), now.end(), t) == now.end() || !MayHear(*t)) continue;
        try {
            call(*t, arg);
        } catch (const std::exception& e) {
            log::Error("!!! {} ERROR !!! {}", what, e.what());
        } catch (...) {
            log::Error("!!! {} ERROR !!! unknown exception", what);
        }
    }
}

}  // namespace sa
