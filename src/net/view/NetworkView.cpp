/*
 * Gives views their identity during a network spawn and carries their traffic. While Session
 * copies a template, the copy constructor finds its spawn context and binds each new view to it.
 * From then on ownership questions and outgoing RPCs go to the session's link under the root id,
 * while Session calls DeliverRpc and Stream on the view itself. An unbound view has no owner, is
 * not mine and sends nothing.
 */
#include "net/view/NetworkView.h"

#include <exception>

#include <fmt/format.h>

#include "core/Log.h"
#include "net/view/NetworkBehaviour.h"
#include "net/view/Session.h"

namespace sa {

using netview::Session;

// Gives a view copied during a network spawn the spawned object's identity.
struct NetworkViewBinding {
    static void Bind(NetworkView& v, netview::SpawnContext& ctx) {
        const auto k = static_cast<int>(ctx.views.size());
        const std::uint32_t root = ctx.spawn->viewId;
        // A view beyond the limit stays unbound with id 0 and out of ctx.views. Sub-views also
        // need a root id within the mask, or the index bits would overlap it.
        if (k > netview::kMaxSubViews || (k > 0 && root > netview::kRootViewMask)) {
            log::Error("!!! Instantiate ERROR !!! '{}' has too many NetworkViews (view {})", ctx.spawn->templatePath, root);
            return;
        }
        // The third view of root 5 has k = 2 and gets 5 | (2 << kSubViewShift);
        // Session::FindAnyView splits it again.
        v._viewId = k == 0 ? root : root | (static_cast<std::uint32_t>(k) << netview::kSubViewShift);
        v._rootViewId = root;
        v._subIndex = k;
        v._creatorActor = ctx.spawn->ownerActor;
        v._isRoomObject = ctx.spawn->isRoomObject;
        v._data = ctx.spawn->data;
        v._templatePath = ctx.spawn->templatePath;
        ctx.views.push_back(&v);
    }
};

NetworkView::NetworkView(const NetworkView& other)
    : Component(other), ObservedComponents(other.ObservedComponents), TicksPerSend(other.TicksPerSend) {
    // The other view's identity is not copied: outside a network spawn the copy keeps id 0 and is
    // unbound.
    if (netview::SpawnContext* ctx = Session::Get().spawning()) NetworkViewBinding::Bind(*this, *ctx);
}

NetworkView::~NetworkView() = default;

void NetworkView::OnDestroy() {
    if (IsBound()) Session::Get().Forget(*this);
}

std::optional<NetPlayer> NetworkView::Owner() const {
    const Rooms* link = Session::Get().rooms();
    if (!IsBound() || !link) return std::nullopt;
    return link->Owner(_rootViewId);
}

std::optional<NetPlayer> NetworkView::Runner() const {
    const Rooms* link = Session::Get().rooms();
    if (!IsBound() || !link) return std::nullopt;
    return link->Runner(_rootViewId);
}

bool NetworkView::IsMine() const {
    const Rooms* link = Session::Get().rooms();
    return IsBound() && link && link->IsMine(_rootViewId);
}

void NetworkView::RpcWith(std::string_view method, RpcTarget target, RpcArgs args) const {
    Rooms* link = Session::Get().rooms();
    if (!IsBound()) {
        log::Error("!!! RPC ERROR !!! {} on '{}', which was not spawned through the network", method, name());
        return;
    }
    if (!link || !link->InRoom()) {
        log::Error("!!! RPC ERROR !!! {} while not in a room", method);
        return;
    }
    // The link addresses whole objects by root id, so the sub-view index travels inside the method
    // text.
    link->Rpc(_rootViewId, netview::SubViewMethod(_subIndex, method), target, args);
}

void NetworkView::DeliverRpc(const std::string& method, const RpcArgs& args, const RpcInfo& info) {
    bool found = false;
    for (NetworkBehaviour* behaviour : gameObject().GetComponents<NetworkBehaviour>()) {
        for (const RpcEntry& entry : behaviour->Rpcs()) {
            // No early exit on a match: several components may handle the same name, and one that
            // throws does not stop the rest.
            if (entry.name != method) continue;
            found = true;
            try {
                if (!entry.invoke(*behaviour, args, info))
                    log::Error("!!! RPC ERROR !!! {} on '{}': the arguments do not match the handler", method, name());
            } catch (const std::exception& e) {
                log::Error("!!! RPC ERROR !!! {} on '{}': {}", method, name(), e.what());
            } catch (...) {
                log::Error("!!! RPC ERROR !!! {} on '{}': unknown exception", method, name());
            }
        }
    }
    if (!found) log::Error("!!! RPC ERROR !!! no handler for {} on '{}' (view {})", method, name(), _viewId);
}

bool NetworkView::Stream(StateStream& stream) {
    bool any = false;
    for (const Ref<Component>& observed : ObservedComponents) {
        // Empty references and components of other types are skipped. All behaviours share one
        // stream, so the list must match on every client for reads to line up.
        auto* behaviour = dynamic_cast<NetworkBehaviour*>(observed.get());
        if (!behaviour) continue;
        any = true;
        try {
            behaviour->OnSerializeView(stream);
        } catch (const std::exception& e) {
            log::Error("!!! OnSerializeView ERROR !!! '{}': {}", name(), e.what());
        }
    }
    return any;
}

}  // namespace sa
