#pragma once
// One food spawn zone: a box of the arena in which the master client drops a food piece every few
// seconds and a critter every ten, while the field's shared counts are under their caps.
#include <vector>

#include "platform/network.h"

namespace sa {

class FoodManager : public NetworkBehaviour {
public:
    std::vector<Ref<GameObject>> foodPrefab;
    std::vector<Ref<GameObject>> charr;
    Vec3 size{20.0f, 1.0f, 20.0f};
    float timeUntilSpawnFood = 2.0f;
    float remainigTimeUntilSpawnFood = 0.0f;
    float remainigTimeUntilSpawnChar = 0.0f;

    static constexpr float kCharInterval = 10.0f;
    // Food pieces this process has spawned as the master client (reports and tests).
    static inline int SpawnedHere = 0;

    Vec3 RandomPosition() const;
    Task Start() override;
    void Update() override;
    const RpcTable& Rpcs() const override;

    // RPC handlers: only the master client may ask a zone to spawn or count.
    void CreateFood(const RpcInfo& info);
    void CreateFoodLogic(const RpcInfo& info);
    void CreateChar(const RpcInfo& info);
    void CreateCharLogic(const RpcInfo& info);

private:
    // Spawns one of `kinds` at a random point; whether it came into being.
    bool SpawnFrom(const std::vector<Ref<GameObject>>& kinds);

    bool _foodSpawned = false;  // set by the last "CreateFood" run here
};

// Lets an authored piece circle around a point.
class FoodMove : public Component {
public:
    Ref<GameObject> objectToRotateAround;
    float speed = 90.0f;  // degrees per second
    void Update() override;
};

}  // namespace sa
