/*
 * Turns a report that a piece was eaten into one decrement of the field's food count, ignoring
 * unknown and repeated ids.
 */
#include "world/FoodPiece.h"

#include "platform/network.h"
#include "world/FoodMaster.h"

namespace sa {

void FoodPiece::Eaten(const std::uint32_t viewId) {
    const NetworkView* view = Network::FindView(viewId);
    FoodPiece* piece = view ? view->gameObject().GetComponent<FoodPiece>() : nullptr;
    if (!piece || piece->_eaten) return;
    piece->_eaten = true;
    FoodMaster::FoodCount -= 1;
}

}  // namespace sa
