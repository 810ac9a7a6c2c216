#include "world/FoodPiece.h"

#include "arena/MatchNet.h"
#include "world/FoodMaster.h"

namespace sa {

void FoodPiece::Eaten(const std::uint32_t viewId) {
    const NetView* view = NetView::Find(viewId);
    FoodPiece* piece = view ? view->gameObject().GetComponent<FoodPiece>() : nullptr;
    if (!piece || piece->_eaten) return;
    piece->_eaten = true;
    FoodMaster::FoodCount -= 1;
}

}  // namespace sa
