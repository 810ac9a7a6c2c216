#include "arena/PlayerControl.h"

#include "arena/GameManager.h"
#include "arena/MatchHooks.h"
#include "arena/RankingPanel.h"
#include "arena/SnakeHead.h"
#include "arena/SnakeMovement.h"
#include "core/Log.h"
#include "platform/engine.h"
#include "platform/joystick.h"
#include "platform/json.h"
#include "platform/richtext.h"
#include "platform/settings_store.h"
#include "profile/DataManager.h"
#include "rooms/GameMultiplayer.h"
#include "world/FoodMaster.h"
#include "world/FoodPiece.h"

namespace sa {

SA_JSON_RECORD(PlayerControl::PlayerData, skinId, length, displayName)

Ref<PlayerControl> PlayerControl::Mine;

void PlayerControl::OnNetworkInstantiate() {
    _firstTake = true;
    if (IsMine()) {
        log::Info("[MP] Creating snake for player: {}", MatchNet::LocalPlayer().userId);
        if (NetView* view = netView()) view->Rpc("RequestUpdateRanking", NetTarget::MasterClient);
    } else {
        const NetView* view = netView();
        log::Info("[MP] Creating snake for other player: {}", view ? view->Owner().userId : std::string());
    }
}

Task PlayerControl::Start() {
    log::Info("[MP] Waiting player number...");
    // Waits read this component directly: its tasks end with it.
    co_await Until{[this] { return OwnerNumber() >= 0; }};
    if (IsMine()) {
        log::Info("[MP] Waiting FoodMaster initializing...");
        co_await Until{[] { return FoodMaster::Instance && FoodMaster::Instance->IsReady(); }};
        const Vec3 p = FoodMaster::Instance->RandomPosition(true);
        transform().SetLocalPosition(Vec3{p.x, 0.0f, p.z});
    }
    log::Info("[MP] Calling setup...");
    co_await _Setup(OwnerNumber());
}

std::int32_t PlayerControl::OwnerNumber() const {
    const NetView* view = netView();
    return view ? MatchNet::Backend().PlayerNumber(view->ownerActor) : -1;
}

Task PlayerControl::_Setup(const std::int32_t gridStartIndex) {
    const bool mine = IsMine();
    const NetView* view = netView();
    const std::string ownerId = view ? view->Owner().userId : std::string();
    if (mine) {
        _data = PlayerData{DataManager::GetSelectedSnakeIndex(), kStartLength, SettingsStore::GetString("display_name")};
        Mine = Ref<PlayerControl>(this);
    } else {
        log::Info("[MP] Waiting player info {}", ownerId);
        co_await Until{[this] { return _data.has_value(); }};
        log::Info("[MP] Received player info {} processing next step...", ownerId);
    }
    if (PlayerNameText) {
        if (!_data->displayName.empty()) {
            PlayerNameText->SetPlainText(_data->displayName);  // another player's text: never markup
            PlayerNameText->gameObject().SetActive(true);
        } else {
            PlayerNameText->gameObject().SetActive(false);
        }
    }
    if (GameMultiplayer::Instance) GameMultiplayer::Instance->RegisterSnake(ownerId, this, *_data);
    if (!GameManager::instance) co_return;
    GameManager& gm = *GameManager::instance;
    _snakeInstance = gm.CreateSnake(mine ? "Player" : "Enemy", _data->skinId);
    if (!_snakeInstance) co_return;
    GameObject& snake = *_snakeInstance;
    snake.transform().SetParent(&transform(), false);
    snake.transform().SetLocalPosition(Vec3{0.0f});
    snake.SetName(snake.tag() + "_" + std::to_string(gridStartIndex));
    _snakeHead = Ref<SnakeHead>(snake.GetComponentInChildren<SnakeHead>(true));
    if (mine) {
        const Ref<GameObject> stick = GameObject::FindWithTag("Joystick");
        _joystick = stick ? Ref<Joystick>(stick->GetComponent<Joystick>()) : Ref<Joystick>();
        Speed = MaxSpeed;
        gm.UpdateFollowCamera(snake);
        if (NetView* v = netView()) v->Rpc("RegisterSnake", NetTarget::All, {JsonUtility::ToJson(*_data)});
        _firstTake = false;
    }
    snake.SetActive(false);
    if (auto* body = snake.GetComponent<SnakeMovement>()) {
        body->Controller = Ref<PlayerControl>(this);
        body->SetIsReady(mine);
        body->SetupBody(_data->length);
    }
}

void PlayerControl::Update() {
    if (!_snakeInstance || IsDead) return;
    Speed = IsBoosting ? MaxSpeed * kBoostFactor : MaxSpeed;
    if (IsMine()) {
        Steer();
    } else if (_snakeHead && Sync) {
        Transform& head = _snakeHead->transform();
        const float f = Time::deltaTime() / 0.1f;
        head.SetPosition(math::Slerp(head.position(), Sync->position(), f));
        head.SetRotation(math::Slerp(head.rotation(), Sync->rotation(), f));
        head.SetLocalScale(Sync->localScale());
    }
    if (!_firstTake && !_snakeInstance->activeSelf() && Mine.get() != this) {
        _snakeInstance->SetActive(true);
        if (auto* body = _snakeInstance->GetComponent<SnakeMovement>()) body->SetIsReady(true);
    }
}

void PlayerControl::LateUpdate() {
    if (!PlayerNameText || !_snakeHead) return;
    // Just above the head on screen (the floor's +z is up), drawn over the snake.
    constexpr float kAboveHead = 0.8f;
    const Vec3 head = _snakeHead->transform().position();
    PlayerNameText->transform().SetPosition(Vec3{head.x, head.y + 0.5f, head.z + kAboveHead});
}

void PlayerControl::Steer() {
    if (_joystick) {
        const float h = _joystick->Horizontal();
        const float v = _joystick->Vertical();
        if ((h != 0.0f || v != 0.0f) && _snakeHead)
            _snakeHead->transform().SetRotation(math::LookRotation(Vec3{h, 0.0f, v}, math::Up()));
    }
    if (auto* body = _snakeInstance->GetComponent<SnakeMovement>()) {
        if (Input::GetKeyDown(KeyCode::Space)) {
            body->Boost();
        } else if (Input::GetKeyUp(KeyCode::Space)) {
            body->UnBoost();
        }
    }
    if (_snakeHead && Sync) {
        const Transform& head = _snakeHead->transform();
        Sync->SetPositionAndRotation(head.position(), head.rotation());
        Sync->SetLocalScale(head.localScale());
    }
}

void PlayerControl::OnDestroy() {
    if (_snakeInstance) Destroy(_snakeInstance);
}

void PlayerControl::OnReady() {
    if (_snakeInstance) _snakeInstance->SetActive(true);
}

void PlayerControl::ShareData() {
    log::Info("[MP] Sharing my data to other players...");
    if (!_data) return;
    if (NetView* view = netView()) view->Rpc("SyncData", NetTarget::Others, {JsonUtility::ToJson(*_data)});
}

// ---- messages ---------------------------------------------------------------------------------

bool PlayerControl::FromOwner(const MatchPlayer& sender, std::string_view rpc) const {
    const NetView* view = netView();
    if (view && sender.actorNumber == view->Owner().actorNumber) return true;
    log::Warning("!!! {} ERROR !!! refused: sent by {} who does not own view {}", rpc, sender.userId, view ? view->viewId : 0u);
    return false;
}

bool PlayerControl::FromMaster(const MatchPlayer& sender, std::string_view rpc) const {
    if (sender.isMasterClient) return true;
    log::Warning("!!! {} ERROR !!! refused: sent by {}, not the master client", rpc, sender.userId);
    return false;
}

bool PlayerControl::OnRpc(std::string_view method, const NetArgs& args, const MatchPlayer& sender) {
    if (method == "RequestUpdateRanking") {
        RequestUpdateRanking(sender);
    } else if (method == "ResponseUpdateRanking") {
        std::string json;
        for (std::size_t i = 0; i < args.size(); ++i)
            if (auto piece = NetArgAt<std::string>(args, i)) json += *piece;
        ResponseUpdateRanking(sender, json);
    } else if (method == "RegisterSnake") {
        if (auto json = NetArgAt<std::string>(args, 0)) RegisterSnake(sender, *json);
    } else if (method == "SyncData") {
        if (auto json = NetArgAt<std::string>(args, 0)) SyncData(sender, *json);
    } else if (method == "OnEatFood") {
        const auto owner = NetArgAt<std::int32_t>(args, 0);
        const auto piece = NetArgAt<std::int32_t>(args, 1);
        if (owner && piece) OnEatFood(sender, *owner, *piece);
    } else if (method == "Die") {
        Die(sender);
    } else if (method == "InvokeDie") {
        InvokeDie(sender);
    } else {
        return false;
    }
    return true;
}

void PlayerControl::RequestUpdateRanking(const MatchPlayer& /*sender*/) {
    if (!MatchNet::IsMasterClient() || !RankingPanel::Instance) return;
    // The wire bounds one text argument, so a long snapshot travels in pieces the receiver joins.
    const std::string json = RankingPanel::Instance->Export();
    NetArgs pieces;
    for (std::size_t at = 0; at < json.size(); at += kSnapshotPiece) pieces.emplace_back(json.substr(at, kSnapshotPiece));
    if (NetView* view = netView()) view->Rpc("ResponseUpdateRanking", NetTarget::Others, std::move(pieces));
}

void PlayerControl::ResponseUpdateRanking(const MatchPlayer& sender, const std::string& json) {
    if (!FromMaster(sender, "ResponseUpdateRanking")) return;
    if (RankingPanel::Instance) RankingPanel::Instance->SortFromSnapshot(json);
}

void PlayerControl::RegisterSnake(const MatchPlayer& sender, const std::string& json) {
    if (!FromOwner(sender, "RegisterSnake")) return;
    std::string error;
    auto data = JsonUtility::FromJson<PlayerData>(json, &error);
    if (!data) {
        log::Warning("!!! RegisterSnake ERROR !!! {}", error);
        return;
    }
    _data = *data;
    const NetView* view = netView();
    if (GameMultiplayer::Instance && view) GameMultiplayer::Instance->RegisterSnake(view->Owner().userId, this, *_data);
}

void PlayerControl::SyncData(const MatchPlayer& sender, const std::string& json) {
    if (!FromOwner(sender, "SyncData")) return;
    if (_data) return;
    std::string error;
    auto data = JsonUtility::FromJson<PlayerData>(json, &error);
    if (!data) {
        log::Warning("!!! SyncData ERROR !!! {}", error);
        return;
    }
    _data = *data;
    log::Info("[MP] Received player info {} - {}", _data->skinId, _data->length);
}

void PlayerControl::OnEatFood(const MatchPlayer& sender, const std::int32_t ownerId, const std::int32_t viewId) {
    if (!FromOwner(sender, "OnEatFood")) return;
    if (_data) _data->length += 1;
    // Before this client has built the snake the length alone counts; the body is built with it.
    if (_snakeInstance)
        if (auto* body = _snakeInstance->GetComponent<SnakeMovement>()) body->AddBodyPartPho();
    if (RankingPanel::Instance) {
        const NetView* eater = NetView::Find(static_cast<std::uint32_t>(ownerId));
        if (eater) RankingPanel::Instance->UpdateScore(eater->Owner().userId, 1);
    }
    FoodPiece::Eaten(static_cast<std::uint32_t>(viewId));
    if (MatchNet::IsMasterClient()) MatchNet::DestroyById(static_cast<std::uint32_t>(viewId));
}

void PlayerControl::Die(const MatchPlayer& sender) {
    if (!MatchNet::IsMasterClient()) return;
    if (!FromOwner(sender, "Die")) return;
    if (_snakeInstance) {
        if (const auto* body = _snakeInstance->GetComponent<SnakeMovement>()) {
            const std::string food = body->foodprefab ? body->foodprefab->name() : std::string();
            for (const Ref<Transform>& part : body->BodyParts) {
                if (!part || food.empty()) continue;
                const Vec3 p = part->position();
                if (MatchNet::InstantiateRoomObject(food, Vec3{p.x, 0.0f, p.z}, part->rotation())) ++PiecesScatteredHere;
            }
        }
    }
    ++DeathsScatteredHere;
    if (Mine.get() == this) Mine = nullptr;
    if (NetView* view = netView()) view->Rpc("InvokeDie", NetTarget::All);
}

void PlayerControl::InvokeDie(const MatchPlayer& sender) {
    if (!FromMaster(sender, "InvokeDie")) return;
    if (!IsMine()) return;
    if (NetView* view = netView()) MatchNet::Destroy(*view);
    log::Info("-- Leaving room now...");
    MatchNet::Backend().LeaveRoom();
    MatchNet::Backend().Disconnect();
    MatchHooks::CallToggleChat(false);
    if (GameManager::instance) GameManager::instance->LoseGame();
}

void PlayerControl::OnSerializeView(NetArgs& stream, const bool writing) {
    if (writing) {
        stream = {IsDead, IsBoosting, Speed};
        return;
    }
    const auto dead = NetArgAt<bool>(stream, 0);
    const auto boosting = NetArgAt<bool>(stream, 1);
    const auto speed = NetArgAt<float>(stream, 2);
    if (!dead || !boosting || !speed) return;
    // Kill credit between humans: this client counts the kill when the other snake dies right
    // after its head touched the local snake's body here.
    if (*dead && !IsDead && _snakeHead && _snakeHead->TouchedLocalBodyRecently() && GameManager::instance)
        GameManager::instance->AddKill(1);
    IsDead = *dead;
    IsBoosting = *boosting;
    Speed = *speed;
    _firstTake = false;
}

}  // namespace sa
