/*
 * Fills the list of spawn zones once the client is in a room, then answers requests for random
 * points in them. The master client creates the zones from its templates as room objects; another
 * client searches the scene each frame until zones turn up. While alive it also listens for eaten
 * pieces and offers a spawn point through a hook, which yields nothing until the list has an
 * entry.
 */
#include "world/FoodMaster.h"

#include "arena/MatchEvents.h"
#include "arena/MatchHooks.h"
#include "core/Log.h"
#include "platform/engine.h"
#include "platform/network.h"
#include "world/FoodManager.h"
#include "world/FoodPiece.h"

namespace sa {

Ref<FoodMaster> FoodMaster::Instance;

const std::vector<FoodMaster::ZonePlace>& FoodMaster::Layout() {
    static const std::vector<ZonePlace> layout{
        {&FoodMaster::lava1, {-12.85f, -0.39f, 14.08f}}, {&FoodMaster::lava2, {-34.45f, -0.39f, -16.51f}},
        {&FoodMaster::snow1, {36.74f, 0.0f, -38.11f}},   {&FoodMaster::snow2, {54.84f, 0.0f, -5.31f}},
        {&FoodMaster::desert1, {-27.4f, 0.0f, -70.7f}},  {&FoodMaster::grass1, {17.24f, 0.0f, -121.21f}},
        {&FoodMaster::grass2, {-20.05f, 0.0f, -141.21f}},
    };
    return layout;
}

void FoodMaster::Awake() {
    Instance = Ref<FoodMaster>(this);
    // A human's meal counts off the field on every client; a player's snake starts on the grass.
    _onPieceEaten = MatchEvents::PieceEaten.AddListener([](const std::uint32_t viewId) { FoodPiece::Eaten(viewId); });
    MatchHooks::GrassSpawnPoint = [this]() -> std::optional<Vec3> {
        if (!IsReady()) return std::nullopt;
        return RandomPosition(true);
    };
}

void FoodMaster::OnDestroy() {
    MatchEvents::PieceEaten.RemoveListener(_onPieceEaten);
    // A newer instance may have replaced this one; the hook then captures that instance and must
    // stay.
    if (Instance.get() != this) return;
    Instance = nullptr;
    MatchHooks::GrassSpawnPoint = nullptr;
}

Vec3 FoodMaster::RandomPosition(const bool inGrass) const {
    if (inGrass) {
        // The first match in list order wins, so later zones with a Green name are not used.
        for (const Ref<FoodManager>& zone : manager)
            if (zone && zone->gameObject().name().starts_with("Green")) return zone->RandomPosition();
        log::Error("!!! RandomPosition ERROR !!! no zone named Green...");
        return Vec3{0.0f};
    }
    if (manager.empty()) return Vec3{0.0f};
    // The upper bound is exclusive, and the empty list has to be turned away above because it has
    // no valid index.
    const Ref<FoodManager>& zone = manager[static_cast<std::size_t>(Random::Range(0, static_cast<int>(manager.size())))];
    return zone ? zone->RandomPosition() : Vec3{0.0f};
}

namespace {
void CollectZones(const GameObject& go, std::vector<FoodManager*>& out) {
    for (FoodManager* zone : go.GetComponentsInChildren<FoodManager>()) out.push_back(zone);
}
}  // namespace

Task FoodMaster::Start() {
    co_await Until{[] { return Network::IsConnected() && Network::InRoom(); }};
    if (Network::IsMasterClient()) {
        for (const ZonePlace& place : Layout()) {
            // Each place names its template field by member pointer; an unset template drops its
            // own zone and the rest still spawn.
            const Ref<GameObject>& templ = this->*place.field;
            if (!templ) continue;
            Ref<GameObject> zone = Network::InstantiateRoomObject("FoodManager/" + templ->name(), place.position, math::Identity());
            if (!zone) continue;
            zone->transform().SetParent(&transform(), true);
            if (auto* fm = zone->GetComponent<FoodManager>()) manager.emplace_back(fm);
        }
        co_return;
    }
    while (true) {
        std::vector<FoodManager*> found;
        for (const Ref<GameObject>& root : SceneManager::GetActiveScene().GetRootGameObjects())
            if (root) CollectZones(*root, found);
        if (!found.empty()) {
            // Zones already under this object are passed over. The first frame that finds a zone
            // ends the search.
            for (FoodManager* zone : found)
                if (zone->transform().parent() != &transform()) manager.emplace_back(zone);
            co_return;
        }
        co_await NextFrame{};
    }
}

}  // namespace sa
