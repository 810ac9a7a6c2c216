#include "arena/PlayerControl.h"

#include <algorithm>
#include <cmath>

#include "arena/GameManager.h"
#include "arena/MatchEvents.h"
#include "arena/MatchHooks.h"
#include "arena/RankingPanel.h"
#include "arena/SnakeHead.h"
#include "arena/SnakeMovement.h"
#include "core/Log.h"
#include "net/wire/LongText.h"
#include "platform/engine.h"
#include "platform/joystick.h"
#include "platform/json.h"
#include "platform/richtext.h"
#include "platform/settings_store.h"
#include "profile/DataManager.h"

namespace sa {

SA_JSON_RECORD(PlayerControl::PlayerData, skinId, length, displayName)

Ref<PlayerControl> PlayerControl::Mine;

void PlayerControl::OnNetworkInstantiate() {
    _firstTake = true;
    if (IsOwnedHere()) {
        log::Info("[MP] Creating snake for player: {}", Network::LocalPlayer().userId);
        if (const NetworkView* view = networkView()) view->RPC("RequestUpdateRanking", RpcTarget::MasterClient);
    } else {
        log::Info("[MP] Creating snake for other player: {}", OwnerUserId());
    }
}

bool PlayerControl::IsOwnedHere() const {
    const NetworkView* view = networkView();
    return view && view->IsBound() && !view->IsRoomObject() && Network::InRoom() &&
           view->CreatorActorNr() == Network::LocalPlayer().actorNumber;
}

std::string PlayerControl::OwnerUserId() const {
    const NetworkView* view = networkView();
    if (!view) return {};
    for (const NetPlayer& p : Network::PlayerList())
        if (p.actorNumber == view->CreatorActorNr()) return p.userId;
    const auto owner = view->Owner();
    return owner ? owner->userId : std::string();
}

Task PlayerControl::Start() {
    log::Info("[MP] Waiting player number...");
    // Waits read this component directly: its tasks end with it.
    co_await Until{[this] { return OwnerNumber() >= 0; }};
    if (IsOwnedHere()) {
        log::Info("[MP] Waiting FoodMaster initializing...");
        std::optional<Vec3> spot;
        co_await Until{[&spot] { return (spot = MatchHooks::CallGrassSpawnPoint()).has_value(); }};
        transform().SetLocalPosition(Vec3{spot->x, 0.0f, spot->z});
    }
    log::Info("[MP] Calling setup...");
    co_await _Setup(OwnerNumber());
}

std::int32_t PlayerControl::OwnerNumber() const {
    const NetworkView* view = networkView();
    return view ? PlayerNumbering::OfActor(view->CreatorActorNr()) : -1;
}

Task PlayerControl::_Setup(const std::int32_t gridStartIndex) {
    const bool mine = IsOwnedHere();
    const std::string ownerId = OwnerUserId();
    if (mine) {
        _data = PlayerData{DataManager::GetSelectedSnakeIndex(), kStartLength, SettingsStore::GetString("display_name")};
        Mine = Ref<PlayerControl>(this);
    } else {
        log::Info("[MP] Waiting player info {}", ownerId);
        co_await Until{[this] { return _data.has_value(); }};
        log::Info("[MP] Received player info {} processing next step...", ownerId);
    }
    ReportScore();
    if (PlayerNameText) {
        if (!_data->displayName.empty()) {
            PlayerNameText->SetPlainText(_data->displayName);  // another player's text: never markup
            PlayerNameText->gameObject().SetActive(true);
        } else {
            PlayerNameText->gameObject().SetActive(false);
        }
    }
    MatchEvents::SnakeRegistered.Invoke(ownerId, *this, *_data);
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
        if (const NetworkView* v = networkView()) v->RPC("RegisterSnake", RpcTarget::All, JsonUtility::ToJson(*_data));
        _firstTake = false;
    }
    snake.SetActive(false);
    if (auto* body = snake.GetComponent<SnakeMovement>()) {
        body->Controller = Ref<PlayerControl>(this);
        body->SetIsReady(mine);
        body->SetupBody(_data->length);
    }
}

bool PlayerControl::HasDeparted() const {
    const NetworkView* view = networkView();
    if (!view || !view->IsBound() || view->IsRoomObject() || !Network::InRoom()) return false;
    for (const NetPlayer& p : Network::PlayerList())
        if (p.actorNumber == view->CreatorActorNr()) return false;
    return true;
}

void PlayerControl::RemoveDeparted() {
    // A player who gave up the seat leaves no frozen hazard behind: the snake goes the way of a
    // death, as food for the others, and its copies go everywhere.
    _removed = true;
    ++DepartedRemovedHere;
    log::Info("[MP] Player of view {} left: its snake turns into food", networkView() ? networkView()->ViewID() : 0u);
    // A snake that died just before its player left was scattered already.
    ScatterBodyThen(Ending::Destroy);
}

PieceScatter PlayerControl::TakeScatter() {
    if (!_snakeInstance || _scattered) return {};
    _scattered = true;
    const auto* body = _snakeInstance->GetComponent<SnakeMovement>();
    if (!body) return {};
    return PieceScatter::OfBody(body->foodprefab ? body->foodprefab->name() : std::string(), body->BodyParts);
}

void PlayerControl::ScatterBodyThen(const Ending ending) {
    PieceScatter scatter = TakeScatter();
    if (scatter.Covered()) {
        PiecesScatteredHere += scatter.Spawn();
        End(ending);
        return;
    }
    // Not enough ids at hand for the whole body: the snake ends once its pieces are out.
    StartTask(ScatterWhenCovered(std::move(scatter), ending));
}

Task PlayerControl::ScatterWhenCovered(PieceScatter scatter, const Ending ending) {
    scatter.Reserve();
    const double giveUpAt = Time::unscaledTime() + PieceScatter::kIdWait;
    co_await Until{[&scatter, giveUpAt] {
        return scatter.Covered() || !Network::IsMasterClient() || Time::unscaledTime() >= giveUpAt;
    }};
    PiecesScatteredHere += scatter.Spawn();
    if (!scatter.Empty() && Network::IsMasterClient())
        log::Error("!!! Scatter ERROR !!! {} pieces found no view id", scatter.Size());
    End(ending);
}

void PlayerControl::End(const Ending ending) {
    const NetworkView* view = networkView();
    if (!view) return;
    if (ending == Ending::Destroy) Network::Destroy(*view);
    else view->RPC("InvokeDie", RpcTarget::All);
}

void PlayerControl::Update() {
    // Asked every frame rather than on the leave alone: a master that takes over after the leave
    // (the one who left was the master) clears what was left too.
    if (!_removed && Network::IsMasterClient() && HasDeparted()) {
        RemoveDeparted();
        return;
    }
    if (!_snakeInstance || IsDead || _removed) return;
    Speed = IsBoosting ? MaxSpeed * kBoostFactor : MaxSpeed;
    if (IsOwnedHere()) {
        Steer();
        PingPeers();
    } else {
        DrawRemoteHead();
    }
    if (!_firstTake && !_snakeInstance->activeSelf() && Mine.get() != this) {
        _snakeInstance->SetActive(true);
        if (auto* body = _snakeInstance->GetComponent<SnakeMovement>()) body->SetIsReady(true);
    }
}

// The clock of states and pings: the monotonic one, not the frame clock, which drops the time past
// a frame's longest step (a stalled frame would otherwise move this client's clock against the
// others' and misplace every remote snake until the next fast trip). Under a fixed step, the same.
double PlayerControl::MotionNow() { return Time::realtimeSinceStartup(); }
std::int32_t PlayerControl::NowMs() { return static_cast<std::int32_t>(MotionNow() * 1000.0); }

void PlayerControl::DrawRemoteHead() {
    if (!_snakeHead || !Sync) return;
    Transform& head = _snakeHead->transform();
    head.SetLocalScale(Sync->localScale());
    if (!_motion.HasState()) {
        // Before the first timed state: follow the replicated pose.
        const float f = Time::deltaTime() / 0.1f;
        head.SetPosition(math::Slerp(head.position(), Sync->position(), f));
        head.SetRotation(math::Slerp(head.rotation(), Sync->rotation(), f));
        return;
    }
    if (const NetworkView* view = networkView(); view && Mine) {
        const std::int32_t owner = view->CreatorActorNr();
        _motion.SetBaseDelay(Mine->_delays.OneWay(owner).value_or(0.0));
        _motion.SetClockOffset(Mine->_delays.ClockOffset(owner));
    }
    const auto pose = _motion.Display(MotionNow());
    if (!pose) return;
    const Vec3 at = head.position();
    head.SetPosition(Vec3{pose->position.x, at.y, pose->position.y});
    head.SetRotation(math::LookRotation(Vec3{pose->forward.x, 0.0f, pose->forward.y}, math::Up()));
}

void PlayerControl::PingPeers() {
    _sincePing += Time::unscaledDeltaTime();
    if (_sincePing < kPingInterval || Network::PlayerList().size() < 2) return;
    _sincePing = 0.0f;
    const std::int32_t now = NowMs();
    _delays.Sent(now);
    if (const NetworkView* view = networkView()) view->RPC("Ping", RpcTarget::Others, now);
}

void PlayerControl::Ping(const RpcInfo& info, const std::int32_t sentMs) {
    if (!FromOwner(info.Sender, "Ping") || !Mine) return;
    // One answer per gap and pinging player: a flood of pings is not a flood of answers.
    const double now = Time::unscaledTime();
    if (_lastPongAt >= 0.0 && now - _lastPongAt < kMinPongGap) return;
    _lastPongAt = now;
    if (const NetworkView* mine = Mine->networkView())
        mine->RPC("Pong", RpcTarget::Others, sentMs, static_cast<std::int32_t>(info.Sender.actorNumber), NowMs());
}

void PlayerControl::Pong(const RpcInfo& info, const std::int32_t sentMs, const std::int32_t toActor,
                         const std::int32_t answeredMs) {
    if (!FromOwner(info.Sender, "Pong") || !Mine || toActor != Network::LocalPlayer().actorNumber) return;
    Mine->_delays.Answered(info.Sender.actorNumber, sentMs, answeredMs, NowMs());
}

std::optional<Vec3> PlayerControl::DrawnHead() const {
    if (!_snakeHead) return std::nullopt;
    return _snakeHead->transform().position();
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
    if (const NetworkView* view = networkView()) view->RPC("SyncData", RpcTarget::Others, JsonUtility::ToJson(*_data));
}

// ---- messages ---------------------------------------------------------------------------------

namespace {

// The ranking snapshot arrives as one or more text pieces, joined in order; a call with no pieces or
// a piece of another kind is refused before the handler runs.
RpcEntry SnapshotMethod(std::string name, void (PlayerControl::*fn)(const RpcInfo&, const std::string&)) {
    return {std::move(name), [fn](NetworkBehaviour& self, const RpcArgs& args, const RpcInfo& info) {
                if (args.empty() || args.size() > PlayerControl::kMaxSnapshotPieces) return false;
                std::vector<std::string> pieces;
                for (const RpcArg& piece : args) {
                    const auto* text = std::get_if<std::string>(&piece);
                    if (!text) return false;
                    pieces.push_back(*text);
                }
                const auto joined = wire::JoinLongText(pieces);
                if (!joined) return false;
                (static_cast<PlayerControl&>(self).*fn)(info, *joined);
                return true;
            }};
}

}  // namespace

const RpcTable& PlayerControl::Rpcs() const {
    static const RpcTable table{
        RpcMethod("RequestUpdateRanking", &PlayerControl::RequestUpdateRanking),
        SnapshotMethod("ResponseUpdateRanking", &PlayerControl::ResponseUpdateRanking),
        RpcMethod("RegisterSnake", &PlayerControl::RegisterSnake),
        RpcMethod("SyncData", &PlayerControl::SyncData),
        RpcMethod("OnEatFood", &PlayerControl::OnEatFood),
        RpcMethod("Die", &PlayerControl::Die),
        RpcMethod("InvokeDie", &PlayerControl::InvokeDie),
        RpcMethod("Ping", &PlayerControl::Ping),
        RpcMethod("Pong", &PlayerControl::Pong),
    };
    return table;
}

bool PlayerControl::FromOwner(const NetPlayer& sender, std::string_view rpc) const {
    const NetworkView* view = networkView();
    // The creator, never whoever runs the object after its creator left.
    if (view && !view->IsRoomObject() && sender.actorNumber == view->CreatorActorNr()) return true;
    log::Warning("!!! {} ERROR !!! refused: sent by {} who does not own view {}", rpc, sender.userId,
                 view ? view->ViewID() : 0u);
    return false;
}

bool PlayerControl::FromMaster(const NetPlayer& sender, std::string_view rpc) const {
    if (sender.isMasterClient) return true;
    log::Warning("!!! {} ERROR !!! refused: sent by {}, not the master client", rpc, sender.userId);
    return false;
}

void PlayerControl::RequestUpdateRanking(const RpcInfo& /*info*/) { ShareRanking(); }

void PlayerControl::ShareRanking() {
    if (!Network::IsMasterClient() || !RankingPanel::Instance) return;
    // The wire bounds one text argument, so a long snapshot travels in pieces the receiver joins,
    // each cut between characters.
    const std::string json = RankingPanel::Instance->Export();
    auto pieces = wire::SplitLongText(json, kSnapshotPiece);
    if (!pieces || pieces->size() > kMaxSnapshotPieces) {
        log::Error("!!! RequestUpdateRanking ERROR !!! the ranking ({} bytes) is too long to send", json.size());
        return;
    }
    RpcArgs args(pieces->begin(), pieces->end());
    if (const NetworkView* view = networkView()) view->RpcWith("ResponseUpdateRanking", RpcTarget::Others, std::move(args));
}

void PlayerControl::ResponseUpdateRanking(const RpcInfo& info, const std::string& json) {
    if (!FromMaster(info.Sender, "ResponseUpdateRanking")) return;
    if (RankingPanel::Instance) RankingPanel::Instance->SortFromSnapshot(json);
}

void PlayerControl::RegisterSnake(const RpcInfo& info, const std::string& json) {
    if (!FromOwner(info.Sender, "RegisterSnake")) return;
    std::string error;
    auto data = JsonUtility::FromJson<PlayerData>(json, &error);
    if (!data) {
        log::Warning("!!! RegisterSnake ERROR !!! {}", error);
        return;
    }
    _data = *data;
    MatchEvents::SnakeRegistered.Invoke(OwnerUserId(), *this, *_data);
    ReportScore();
}

void PlayerControl::SyncData(const RpcInfo& info, const std::string& json) {
    if (!FromOwner(info.Sender, "SyncData")) return;
    if (_data) return;
    std::string error;
    auto data = JsonUtility::FromJson<PlayerData>(json, &error);
    if (!data) {
        log::Warning("!!! SyncData ERROR !!! {}", error);
        return;
    }
    _data = *data;
    log::Info("[MP] Received player info {} - {}", _data->skinId, _data->length);
    ReportScore();
}

void PlayerControl::OnEatFood(const RpcInfo& info, const std::int32_t ownerId, const std::int32_t viewId) {
    if (!FromOwner(info.Sender, "OnEatFood")) return;
    if (_data) _data->length += 1;
    // Before this client has built the snake the length alone counts; the body is built with it.
    if (_snakeInstance)
        if (auto* body = _snakeInstance->GetComponent<SnakeMovement>()) body->AddBodyPartPho();
    if (const NetworkView* eater = Network::FindView(static_cast<std::uint32_t>(ownerId))) {
        if (const auto* control = eater->GetComponent<PlayerControl>())
            MatchEvents::FoodEaten.Invoke(control->OwnerUserId());
    }
    MatchEvents::PieceEaten.Invoke(static_cast<std::uint32_t>(viewId));
    if (Network::IsMasterClient()) Network::DestroyById(static_cast<std::uint32_t>(viewId));
    ReportScore();
}

void PlayerControl::ReportScore() const {
    // A player's score is its meals, and so its length past the start: every client holds that
    // length from the owner's own messages, in the owner's order, so every board comes to one score
    // whatever the master's snapshots crossed on the way.
    if (!_data || !RankingPanel::Instance) return;
    const std::string id = OwnerUserId();
    if (!id.empty()) RankingPanel::Instance->ReportScore(id, std::max(0, _data->length - kStartLength));
}

void PlayerControl::Die(const RpcInfo& info) {
    if (!Network::IsMasterClient()) return;
    if (!FromOwner(info.Sender, "Die")) return;
    ++DeathsScatteredHere;
    if (Mine.get() == this) Mine = nullptr;
    // The owner is told to end its match once the body lies on the floor as food.
    ScatterBodyThen(Ending::Told);
}

void PlayerControl::InvokeDie(const RpcInfo& info) {
    if (!FromMaster(info.Sender, "InvokeDie")) return;
    if (!IsOwnedHere()) return;
    if (const NetworkView* view = networkView()) Network::Destroy(*view);
    log::Info("-- Leaving room now...");
    Network::LeaveRoom();
    Network::Disconnect();
    MatchHooks::CallToggleChat(false);
    if (GameManager::instance) GameManager::instance->LoseGame();
}

void PlayerControl::TakeMotion(const std::int32_t sentMs, const Vec3& head, const float forwardX, const float forwardZ,
                               const float speed) {
    if (!std::isfinite(head.x) || !std::isfinite(head.z) || !std::isfinite(forwardX) || !std::isfinite(forwardZ) ||
        !std::isfinite(speed))
        return;
    // A sender's speed past the fastest boost would only fling its snake further ahead.
    const float pace = std::clamp(speed, 0.0f, MaxSpeed * kBoostFactor);
    ++_statesTaken;
    _motion.Add({static_cast<double>(sentMs) / 1000.0, {head.x, head.z}, {forwardX, forwardZ}, pace}, MotionNow());
}

void PlayerControl::OnSerializeView(StateStream& stream) {
    bool dead = IsDead, boosting = IsBoosting;
    float speed = Speed;
    // The head's pose with the owner's clock, so the others can place the snake where it is now.
    std::int32_t sentMs = NowMs();
    Vec3 head{0.0f};
    float forwardX = 0.0f, forwardZ = 1.0f;
    if (stream.IsWriting() && _snakeHead) {
        const Transform& t = _snakeHead->transform();
        head = t.position();
        const Vec3 f = t.forward();
        forwardX = f.x;
        forwardZ = f.z;
    }
    stream.Serialize(dead, boosting, speed, sentMs, head, forwardX, forwardZ);
    if (stream.IsWriting() || stream.Failed()) return;
    TakeMotion(sentMs, head, forwardX, forwardZ, speed);
    // Kill credit between humans: this client counts the kill when the other snake dies right
    // after its head touched the local snake's body here.
    if (dead && !IsDead && _snakeHead && _snakeHead->TouchedLocalBodyRecently()) MatchEvents::Kill.Invoke();
    IsDead = dead;
    IsBoosting = boosting;
    Speed = speed;
    _firstTake = false;
}

}  // namespace sa
