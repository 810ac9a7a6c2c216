/*
 * Walks a stick along the progress road, one way point for each level the player has reached but
 * not yet been paid for. Reset places the stick from the saved count and starts the walk; then
 * MoveStickToNextWayPoint, OnArrived and ContinueOrRest follow one another until the paid count
 * catches up with the level. A plain way point pays at once, while one with an egg first plays its
 * opening and pays through Pay. The stick is a child of the way point it stands on, and the child
 * counts checked here include it.
 */
#include "progression/ProgressPanelManager.h"

#include "platform/tween.h"
#include "platform/visuals.h"
#include "profile/DataManager.h"

namespace sa {

namespace {
void SetShown(const Ref<GameObject>& object, const bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

WayPointReward ProgressPanelManager::RewardAt(const int wayPoint) {
    switch (wayPoint) {
        case 7: return {10000, 0, 1};
        case 11: return {20000, 0, 2};
        case 17: return {6000, 2, 3};
        default: return {6000, 0, 0};
    }
}

void ProgressPanelManager::Awake() {
    gameObject().SetActive(false);
}

void ProgressPanelManager::OnEnable() {
    // Awake switches the object off, so an enable that arrives while it is hidden must not start
    // the walk.
    if (!gameObject().activeInHierarchy()) return;
    Reset();
}

Transform* ProgressPanelManager::WayPoint(const int index) const {
    if (index < 0 || index >= static_cast<int>(wayPointsTrCollection.size())) return nullptr;
    return wayPointsTrCollection[static_cast<std::size_t>(index)].get();
}

void ProgressPanelManager::Reset() {
    SetShown(blockOverlayGObj, false);
    // The paid count keeps growing over laps and the remainder is the place on the road: a count
    // equal to kRoadLength puts the stick back at 0.
    _currentWayPointIndex = DataManager::CurrentLastProgressLevel() % kRoadLength;
    if (!stickTr) return;
    // Taken off its way point before the eggs are reset, because ResetEggs treats a way point's
    // first child as its reward.
    stickTr->SetParent(&transform(), true);
    ResetEggs();
    if (Transform* wayPoint = WayPoint(_currentWayPointIndex)) {
        stickTr->SetParent(wayPoint, true);
        stickTr->SetLocalPosition(Vec3{0.0f});
    }
    for (const auto& egg : eggAnimationsCollection) SetShown(egg, false);
    for (const auto& message : messagesCollection) SetShown(message, false);
    ShowBalances();  // the labels start out current rather than at their authored value
    // With 3 way points paid and the player at level 5, the stick makes two moves.
    if (DataManager::CurrentLastProgressLevel() < DataManager::CurrentLevel()) MoveStickToNextWayPoint();
}

void ProgressPanelManager::ResetEggs() {
    for (int a = 0; a < static_cast<int>(wayPointsTrCollection.size()); ++a) {
        Transform* const wayPoint = WayPoint(a);
        if (!wayPoint || wayPoint->childCount() == 0) continue;
        Transform* const reward = wayPoint->GetChild(0);
        if (reward == stickTr.get()) continue;  // a plain way point the stick stands on has no egg
        // Only rewards ahead of the stick are shown: with the stick at 11, those at 7 and 11 are
        // hidden and one at 17 is visible.
        reward->gameObject().SetActive(_currentWayPointIndex < a);
    }
}

void ProgressPanelManager::MoveStickToNextWayPoint() {
    if (!stickTr || wayPointsTrCollection.empty()) return;
    ++_currentWayPointIndex;
    bool jump = false;
    // Past the last way point a new lap begins: the index returns to 0 first, so that ResetEggs
    // shows the eggs ahead again, and the stick jumps there instead of sliding back across the
    // road.
    if (_currentWayPointIndex == static_cast<int>(wayPointsTrCollection.size())) {
        _currentWayPointIndex = 0;
        ResetEggs();
        jump = true;
    }
    Transform* const wayPoint = WayPoint(_currentWayPointIndex);
    if (!wayPoint) return;
    if (jump || wayPoint->gameObject().CompareTag(kTeleportTag)) {
        stickTr->SetParent(wayPoint, true);
        stickTr->SetLocalPosition(Vec3{0.0f});
        OnArrived();
        return;
    }
    SetShown(blockOverlayGObj, true);
    // Parented before the tween, so the destination is simply the local origin of the way point.
    stickTr->SetParent(wayPoint, true);
    const Ref<ProgressPanelManager> self = this;
    tween::LocalMove(*stickTr, Vec3{0.0f}, kStickSpeed)
        .SetSpeedBased()
        .SetEase(Ease::OutCubic)
        .SetLink([self] { return self && self->isActiveAndEnabled(); })
        .OnComplete([self] {
            if (self) self->OnArrived();
        });
}

void ProgressPanelManager::OnArrived() {
    Transform* const wayPoint = WayPoint(_currentWayPointIndex);
    if (!wayPoint) return;
    // The stick has already been parented here, so a single child is the stick itself and the way
    // point has no egg.
    if (wayPoint->childCount() == 1) {
        DataManager::AddCoins(kPlainCoins);
        // The coins and the paid count change in the same record before the save, so a stored
        // record never has one without the other.
        DataManager::SetCurrentLastProgressLevel(DataManager::CurrentLastProgressLevel() + 1);
        DataManager::SaveLocalPlayerData();
        if (coinsTextUI) coinsTextUI->SetText(std::to_string(DataManager::CurrentCoins()));
        if (OnPlayerRewarded) OnPlayerRewarded();
        ContinueOrRest(true);
        return;
    }
    // A hidden egg has already been opened, so it is not paid again.
    if (!wayPoint->GetChild(0)->gameObject().activeSelf()) return;
    const WayPointReward reward = RewardAt(_currentWayPointIndex);
    const Ref<ProgressPanelManager> self = this;
    // The reward is captured by value because payment comes only after the opening animation, when
    // the local is gone.
    ShowEggOpenAnimation(reward.animation, [self, reward] {
        if (self) self->Pay(reward);
    });
}

void ProgressPanelManager::Pay(const WayPointReward& reward) {
    CloseEggOpenAnimation();
    DataManager::AddCoins(reward.coins);
    DataManager::AddEggs(reward.eggs);
    DataManager::SetCurrentLastProgressLevel(DataManager::CurrentLastProgressLevel() + 1);
    DataManager::SaveLocalPlayerData();
    ShowBalances();
    if (OnPlayerRewarded) OnPlayerRewarded();
    // No extra pause here, since the egg animation has already held the stick for three seconds.
    ContinueOrRest(false);
}

void ProgressPanelManager::ContinueOrRest(const bool pause) {
    // All reached levels are paid, so the stick rests and the panel accepts input again.
    if (DataManager::CurrentLastProgressLevel() >= DataManager::CurrentLevel()) {
        SetShown(blockOverlayGObj, false);
        return;
    }
    if (!pause) {
        MoveStickToNextWayPoint();
        return;
    }
    const Ref<ProgressPanelManager> self = this;
    StartTask(WaitForSeconds(0.5f, [self] {
        if (self) self->MoveStickToNextWayPoint();
    }));
}

void ProgressPanelManager::ShowBalances() {
    if (coinsTextUI) coinsTextUI->SetText(std::to_string(DataManager::CurrentCoins()));
    if (eggsTextUI) eggsTextUI->SetText(std::to_string(DataManager::CurrentEggs()));
}

void ProgressPanelManager::ShowEggOpenAnimation(const int eggIndex, std::function<void()> onComplete) {
    if (Transform* wayPoint = WayPoint(_currentWayPointIndex); wayPoint && wayPoint->childCount() > 0) {
        wayPoint->GetChild(0)->gameObject().SetActive(false);
    }
    SetShown(eggOpenAnimationsOverlayGObj, true);
    const auto index = static_cast<std::size_t>(eggIndex);
    // A negative index becomes a huge unsigned value in the cast and fails this check, as does one
    // past the end; payment still follows without an animation.
    if (index < eggAnimationsCollection.size() && eggAnimationsCollection[index]) {
        eggAnimationsCollection[index]->SetActive(true);
        if (auto* animator = eggAnimationsCollection[index]->GetComponent<Animator>()) animator->SetTrigger("reset");
    }
    const Ref<GameObject> message = index < messagesCollection.size() ? messagesCollection[index] : Ref<GameObject>();
    // Both waits start now, so the message appears after 0.5 s and onComplete runs at 3 s, about
    // 2.5 s later.
    StartTask(WaitForSeconds(0.5f, [message] { SetShown(message, true); }));
    StartTask(WaitForSeconds(3.0f, std::move(onComplete)));
}

void ProgressPanelManager::CloseEggOpenAnimation() {
    SetShown(eggOpenAnimationsOverlayGObj, false);
    for (const auto& egg : eggAnimationsCollection) SetShown(egg, false);
    for (const auto& message : messagesCollection) SetShown(message, false);
}

// The callback is taken by value so that it lives in the coroutine across the wait; a reference
// could dangle by the time it resumes.
Task ProgressPanelManager::WaitForSeconds(const float seconds, std::function<void()> callback) {
    co_await Seconds{seconds};
    if (callback) callback();
}

}  // namespace sa
