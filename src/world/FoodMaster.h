#pragma once
// The arena's food field: places the seven spawn zones on the master client (or finds them on the
// others), hands out spawn points, and keeps the process-wide food and critter counts with caps.
#include <cstdint>
#include <vector>

#include "platform/engine.h"
#include "world/FoodManager.h"

namespace sa {

class FoodManager;

class FoodMaster : public Component {
public:
    static Ref<FoodMaster> Instance;

    Ref<GameObject> lava1, lava2, snow1, snow2, desert1, grass1, grass2;
    // Process-wide: they carry over from one match to the next within a run.
    static inline std::int32_t FoodCount = 0;
    static inline std::int32_t FoodMax = 200;
    static inline std::int32_t CharCount = 0;
    static inline std::int32_t CharMax = 30;
    std::vector<Ref<FoodManager>> manager;

    bool IsReady() const { return !manager.empty(); }
    Vec3 RandomPosition(bool inGrass) const;

    void Awake() override;
    void OnDestroy() override;

    Task Start() override;

    // Where the master places each zone, in spawn order.
    struct ZonePlace {
        Ref<GameObject> FoodMaster::*field;
        Vec3 position;
    };
    static const std::vector<ZonePlace>& Layout();

private:
    std::uint64_t _onPieceEaten = 0;
};

}  // namespace sa
