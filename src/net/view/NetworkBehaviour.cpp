/*
 * Finds the component's view by searching upward from it on each call, and treats a component
 * without one as not ours.
 */
#include "net/view/NetworkBehaviour.h"

#include "net/view/NetworkView.h"

namespace sa {

NetworkView* NetworkBehaviour::networkView() const { return GetComponentInParent<NetworkView>(true); }

bool NetworkBehaviour::IsMine() const {
    const NetworkView* view = networkView();
    return view && view->IsMine();
}

const RpcTable& NetworkBehaviour::Rpcs() const {
    static const RpcTable none;
    return none;
}

}  // namespace sa
