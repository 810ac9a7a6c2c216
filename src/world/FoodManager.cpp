/*
 * Runs the spawn timers of one zone on the master client and raises the field's counts on the
 * clients. A spawn takes two messages: the first, sent to the master alone, makes the object; the
 * second, sent to all, raises the shared count. The handlers drop messages whose sender is not the
 * master. A separate component at the end turns an object's parent around a pivot.
 */
#include "world/FoodManager.h"

#include "core/Log.h"
#include "platform/engine.h"
#include "world/FoodMaster.h"

namespace sa {

Vec3 FoodManager::RandomPosition() const {
    const Vec3 centre = transform().position();
    // With the default size of 20 the offset runs from -10 to 10 on x and z; the height stays the
    // zone's own.
    const float x = Random::Range(-size.x / 2.0f, size.x / 2.0f);
    const float z = Random::Range(-size.z / 2.0f, size.z / 2.0f);
    return centre + Vec3{x, 0.0f, z};
}

Task FoodManager::Start() {
    remainigTimeUntilSpawnFood = 0.0f;
    co_return;
}

void FoodManager::Update() {
    if (!Network::IsMasterClient()) return;
    const NetworkView* view = networkView();
    if (!view) return;
    const float dt = Time::deltaTime();
    remainigTimeUntilSpawnFood -= dt;
    remainigTimeUntilSpawnChar -= dt;
    if (remainigTimeUntilSpawnFood <= 0.0f) {
        // Restarted even when the field is full, so a full field is looked at again one interval
        // later, not on the next frame.
        remainigTimeUntilSpawnFood = timeUntilSpawnFood;
        if (FoodMaster::FoodCount < FoodMaster::FoodMax) {
            // Cleared first because a refused CreateFood returns without writing it, and an old
            // true would then be counted as a new piece.
            _foodSpawned = false;
            view->RPC("CreateFood", RpcTarget::MasterClient);  // runs here, at once
            // A piece that never came into being (no view id left, refused) is not counted, or the
            // field would believe itself full while it is empty.
            if (_foodSpawned) view->RPC("CreateFoodLogic", RpcTarget::All);
        }
    }
    if (remainigTimeUntilSpawnChar <= 0.0f) {
        remainigTimeUntilSpawnChar = kCharInterval;
        if (FoodMaster::CharCount < FoodMaster::CharMax) {
            view->RPC("CreateChar", RpcTarget::MasterClient);
            view->RPC("CreateCharLogic", RpcTarget::All);
        }
    }
}

namespace {
bool FromMaster(const RpcInfo& info, std::string_view rpc) {
    if (info.Sender.isMasterClient) return true;
    log::Warning("!!! {} ERROR !!! refused: sent by {}, not the master client", rpc, info.Sender.userId);
    return false;
}
}  // namespace

const RpcTable& FoodManager::Rpcs() const {
    static const RpcTable table{
        RpcMethod("CreateFood", &FoodManager::CreateFood), RpcMethod("CreateFoodLogic", &FoodManager::CreateFoodLogic),
        RpcMethod("CreateChar", &FoodManager::CreateChar), RpcMethod("CreateCharLogic", &FoodManager::CreateCharLogic)};
    return table;
}

bool FoodManager::SpawnFrom(const std::vector<Ref<GameObject>>& kinds) {
    if (kinds.empty() || !Network::IsMasterClient()) return false;
    const Vec3 point = RandomPosition();
    const Ref<GameObject>& kind = kinds[static_cast<std::size_t>(Random::Range(0, static_cast<int>(kinds.size())))];
    // An unset kind counts as a failed spawn, the same as a refused one.
    return kind && Network::InstantiateRoomObject(kind->name(), point, math::Identity());
}

void FoodManager::CreateFood(const RpcInfo& info) {
    if (!FromMaster(info, "CreateFood") || !Network::IsMasterClient()) return;
    _foodSpawned = SpawnFrom(foodPrefab);
    if (_foodSpawned) ++SpawnedHere;
}

void FoodManager::CreateFoodLogic(const RpcInfo& info) {
    if (FromMaster(info, "CreateFoodLogic")) FoodMaster::FoodCount += 1;
}

void FoodManager::CreateChar(const RpcInfo& info) {
    if (FromMaster(info, "CreateChar")) SpawnFrom(charr);
}

void FoodManager::CreateCharLogic(const RpcInfo& info) {
    if (FromMaster(info, "CreateCharLogic")) FoodMaster::CharCount += 1;
}

void FoodMove::Update() {
    if (!objectToRotateAround) return;
    Transform* moved = transform().parent();
    if (!moved) return;
    const Vec3 pivot = objectToRotateAround->transform().position();
    // Position and facing get the same turn, so the radius holds and the same side keeps facing
    // the pivot. At 90 degrees per second a 0.02 s frame turns 1.8 degrees.
    const Quat turn = math::AngleAxis(speed * Time::deltaTime(), Vec3{0.0f, -1.0f, 0.0f});
    moved->SetPosition(pivot + turn * (moved->position() - pivot));
    moved->SetRotation(turn * moved->rotation());
}

}  // namespace sa
