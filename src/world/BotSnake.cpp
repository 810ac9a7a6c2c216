#include "world/BotSnake.h"


#include "arena/BodyGrowth.h"
#include "arena/GameManager.h"
#include "arena/MatchEvents.h"
#include "arena/RankingPanel.h"
#include "arena/SnakeMovement.h"
#include "core/Log.h"
#include "platform/engine.h"
#include "platform/richtext.h"
#include "platform/steering.h"
#include "platform/visuals.h"
#include "world/FoodMaster.h"
#include "world/FoodPiece.h"

namespace sa {

namespace {
bool FromMaster(const NetPlayer& sender, std::string_view rpc) {
    if (sender.isMasterClient) return true;
    log::Warning("!!! {} ERROR !!! refused: sent by {}, not the master client", rpc, sender.userId);
    return false;
}
}  // namespace

void BotSnake::Init(const std::uint8_t id, const std::string& nickName, const std::uint8_t score, const std::uint8_t length,
                    const std::uint8_t skinId) {
    const NetworkView* view = networkView();
    if (!view) return;
    view->RPC("Setup", RpcTarget::MasterClient, id, nickName, score, length, skinId);
    // Players already in the room see a new bot at once instead of at the next share.
    if (Network::PlayerList().size() > 1) SendSetup(RpcTarget::Others);
}

void BotSnake::SendSetup(const RpcTarget target) {
    const NetworkView* view = networkView();
    if (!view || !_info) return;
    view->RPC("Setup", target, _info->id, _info->nickName, _info->score, _info->length, _info->skinId);
}

const RpcTable& BotSnake::Rpcs() const {
    static const RpcTable table{RpcMethod("Setup", &BotSnake::Setup)};
    return table;
}

void BotSnake::Setup(const RpcInfo& info, const std::uint8_t id, const std::string& nickName, const std::uint8_t score,
                     const std::uint8_t length, const std::uint8_t skinId) {
    if (!FromMaster(info.Sender, "Setup")) return;
    if (_info) return;
    _info = PlayerInfo{id, skinId, nickName, score, length};
    _firstTake = false;
    log::Info("[MP] Received bot info");
    if (PlayerNameText) {
        PlayerNameText->SetPlainText(nickName);
        PlayerNameText->gameObject().SetActive(false);
    }
}

void BotSnake::OnPlayerEnteredRoom(const NetPlayer& /*player*/) { StartTask(ShareLater()); }

Task BotSnake::ShareLater() {
    co_await Seconds{kShareDelay};
    if (Network::IsMasterClient() && _info) SendSetup(RpcTarget::Others);
}

Task BotSnake::Start() { return Build(); }

Task BotSnake::Build() {
    // The task ends with this component, so the wait may read it directly.
    co_await Until{[this] { return !_firstTake; }};
    log::Info("[MP] Creating bot snake...");
    if (!GameManager::instance || !head) co_return;
    Ref<GameObject> sprite = GameManager::instance->CreateSnakeSprite(_info->skinId, bodyprefab, bodyprefab2);
    if (sprite) {
        sprite->transform().SetParent(head.get(), false);
        sprite->SetActive(true);
        // Our sprites are sized in floor units and lie in the floor plane, so the head keeps its
        // template's turn and size (a quarter-size, upright pose would draw it as a dot) and only
        // moves a little ahead of the head's centre.
        sprite->transform().SetLocalPosition(Vec3{0.0f, 0.0f, 0.182f});
        sprite->transform().SetLocalRotation(Quat{1.0f, 0.0f, 0.0f, 0.0f});
        sprite->transform().SetLocalScale(Vec3{1.0f, 1.0f, 1.0f});
    }
    dead = false;
    BodyParts.push_back(head);
    head->gameObject().SetActive(true);
    for (int i = 0; i < _info->length; ++i) AddBodyPart();
    _steerable = Ref<Steering>(head->GetComponent<Steering>());
    SteerIfRunner();
    _built = true;
}

void BotSnake::SteerIfRunner() {
    // Only the client that runs the bot steers it; the others follow its replicated head. Who runs
    // it changes with the master, so this is asked again every frame: a new master takes the wheel
    // on the frame it learns of the switch.
    if (!_steerable) return;
    const bool mine = IsMine();
    if (_steerable->enabled() != mine) _steerable->SetEnabled(mine);
}

void BotSnake::Update() {
    if (dead || !_built) return;
    SteerIfRunner();
    if (_steerable && _steerable->IsStopped() && IsMine()) {
        if (const NetworkView* headView = head ? head->GetComponent<NetworkView>() : nullptr) {
            const NetworkView* rootView = networkView();
            headView->RPC("Die", RpcTarget::All, static_cast<std::int32_t>(rootView ? rootView->ViewID() : 0u));
            if (dead) return;
        }
    }
    Follow();
}

void BotSnake::Follow() {
    const int n = static_cast<int>(BodyParts.size());
    if (n < 2 || !BodyParts[0]) return;
    const float headY = BodyParts[0]->position().y;
    // A part's new pose is the next part's target: carried over instead of read back through the
    // hierarchy (world poses are the costly part of a long body's frame).
    Vec3 pp{0.0f};
    Quat pr = math::Identity();
    bool carried = false;
    for (int i = 0; i + 1 < n; ++i) {
        Transform* prev = BodyParts[static_cast<std::size_t>(i)].get();
        Transform* cur = BodyParts[static_cast<std::size_t>(i + 1)].get();
        if (!prev || !cur) {
            carried = false;
            continue;
        }
        if (!carried) {
            pp = prev->position();
            pr = prev->rotation();
        }
        const Vec3 cp = cur->position();
        const float d = glm::distance(pp, cp);
        dis = d;
        // The player's snake and the bot share one follow fraction (and its 0.26 clamp).
        const float t = SnakeMovement::FollowFraction(speed, Time::smoothDeltaTime(), d, mindistance, n, i + 1);
        const Vec3 target{pp.x, headY - 0.0001f * static_cast<float>(i + 1), pp.z};
        pp = math::Slerp(cp, target, t);
        pr = math::Slerp(cur->rotation(), pr, t);
        cur->SetPosition(pp);
        cur->SetRotation(pr);
        carried = true;
    }
    PrevBodypart = BodyParts[static_cast<std::size_t>(n - 2)];
    curBodyPart = BodyParts[static_cast<std::size_t>(n - 1)];
}

void BotSnake::AddBodyPart() {
    // Every client builds a bot's parts itself: a local part at the tail, thickening a little per part.
    const GrowthRule rule{.pick = GrowthRule::Pick::OneOrTwo, .below = 0.0f, .replicateInRoom = false,
                          .hideEffects = true, .lowerOrderAlways = false, .thickening = kThickening};
    BodyGrowth::AddPart({BodyParts, transform(), bodyprefab, bodyprefab2, bodypartIndex, orderInLayerIndex, scaleChange},
                        rule, "Enemy");
}

void BotSnake::Rescale() { BodyGrowth::Thicken(BodyParts, kThickening, scaleChange); }

void BotSnake::OnEatFood(const std::int32_t /*ownerId*/, const std::int32_t viewId) {
    if (_info) _info->length = static_cast<std::uint8_t>(_info->length + 1);
    // A client that has not built the bot yet counts the length only; the body is built with it.
    if (_built) AddBodyPart();
    FoodPiece::Eaten(static_cast<std::uint32_t>(viewId));
    if (Network::IsMasterClient()) Network::DestroyById(static_cast<std::uint32_t>(viewId));
    if (_info) MatchEvents::FoodEaten.Invoke(RankingPanel::BotKey(_info->id));
}

void BotSnake::KillSnake() {
    speed = 0.0f;
    dead = true;
    Die();
}

void BotSnake::Die() {
    speed = 0.0f;
    dead = true;
    if (!Network::IsMasterClient() || _scattered) return;
    _scattered = true;
    PieceScatter scatter = PieceScatter::OfBody(foodprefab ? foodprefab->name() : std::string(), BodyParts);
    BodyParts.clear();
    if (scatter.Covered()) {
        scatter.Spawn();
        if (const NetworkView* view = networkView()) Network::Destroy(*view);
        return;
    }
    StartTask(ScatterWhenCovered(std::move(scatter)));
}

Task BotSnake::ScatterWhenCovered(PieceScatter scatter) {
    // The dead bot stays where it lies until every piece has an id, then goes everywhere.
    scatter.Reserve();
    const double giveUpAt = Time::unscaledTime() + PieceScatter::kIdWait;
    co_await Until{[&scatter, giveUpAt] {
        return scatter.Covered() || !Network::IsMasterClient() || Time::unscaledTime() >= giveUpAt;
    }};
    scatter.Spawn();
    if (!scatter.Empty() && Network::IsMasterClient())
        log::Error("!!! Scatter ERROR !!! {} pieces of a bot found no view id", scatter.Size());
    if (const NetworkView* view = networkView()) Network::Destroy(*view);
}

// ---- EnemySnakeHead ---------------------------------------------------------------------------

void EnemySnakeHead::SendDie() {
    const NetworkView* view = networkView();
    if (!view) return;
    view->RPC("Die", RpcTarget::All, static_cast<std::int32_t>(view->ViewID()));
}

void EnemySnakeHead::OnTriggerEnter(Collider& other) {
    if (!botSnake || !IsMine()) return;
    GameObject& o = other.gameObject();
    const NetworkView* view = networkView();
    if (!view) return;
    if (o.CompareTag("Food")) {
        const NetworkView* piece = o.GetComponent<NetworkView>();
        view->RPC("OnEatFood", RpcTarget::All, static_cast<std::int32_t>(view->ViewID()),
                  static_cast<std::int32_t>(piece ? piece->ViewID() : 0u));
    }
    // A head meets many parts in one step: only the first death counts, so one bot dies once,
    // credits one kill and asks for one replacement.
    if (botSnake->dead) return;
    if (o.CompareTag("Obstacle") || o.CompareTag("Player")) {
        const bool player = o.CompareTag("Player");
        SendDie();
        botSnake->dead = true;
        if (player) MatchEvents::Kill.Invoke();
        return;
    }
    if (o.CompareTag("Enemy")) {
        const BotSnake* owner = o.GetComponentInParent<BotSnake>(true);
        if (owner == botSnake.get()) return;
        const Ref<BotSnake> self = botSnake;
        SendDie();
        if (self) self->dead = true;
        if (self) BotSnake::DiedAgainstBody.Invoke(*self);
    }
}

const RpcTable& EnemySnakeHead::Rpcs() const {
    static const RpcTable table{RpcMethod("OnEatFood", &EnemySnakeHead::OnEatFood),
                                RpcMethod("Die", &EnemySnakeHead::Die)};
    return table;
}

void EnemySnakeHead::OnEatFood(const RpcInfo& info, const std::int32_t ownerId, const std::int32_t viewId) {
    if (!FromMaster(info.Sender, "OnEatFood") || !botSnake) return;
    botSnake->OnEatFood(ownerId, viewId);
}

void EnemySnakeHead::Die(const RpcInfo& info, const std::int32_t /*ownerId*/) {
    if (!FromMaster(info.Sender, "Die") || !botSnake) return;
    botSnake->Die();
}

// ---- BotDir -----------------------------------------------------------------------------------

void BotDir::Update() {
    dirTime -= Time::deltaTime();
    if (dirTime <= 0.0f) {
        if (bot) bot->speed = 3.0f;
        dirTime = 3.0f;
    }
}

void BotDir::OnTriggerEnter(Collider& other) {
    dirTime = 1.2f;
    if (other.gameObject().CompareTag("Food") || other.gameObject().CompareTag("Char")) {
        dirTime = 1.0f;
        if (bot) bot->speed = 5.0f;
    }
}

}  // namespace sa
