#include "rooms/GameMultiplayer.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include <fmt/format.h>

#include "arena/MatchEvents.h"
#include "arena/MatchHooks.h"
#include "arena/RankingPanel.h"
#include "core/Log.h"
#include "platform/engine.h"
#include "world/BotSnake.h"
#include "world/FoodMaster.h"

namespace sa {

namespace {
// The bot id a board key names ("bot_<id>"), if it is a bot's.
std::optional<std::uint8_t> BotIdOf(const std::string_view key) {
    constexpr std::string_view prefix = "bot_";
    if (!key.starts_with(prefix)) return std::nullopt;
    unsigned id = 0;
    const char* end = key.data() + key.size();
    const auto [ptr, ec] = std::from_chars(key.data() + prefix.size(), end, id);
    if (ec != std::errc{} || ptr != end || id > GameMultiplayer::kFirstBotId) return std::nullopt;
    return static_cast<std::uint8_t>(id);
}
}  // namespace

Ref<GameMultiplayer> GameMultiplayer::Instance;

void GameMultiplayer::Awake() {
    Instance = Ref<GameMultiplayer>(this);
    _onSnakeRegistered = MatchEvents::SnakeRegistered.AddListener(
        [this](const std::string& userId, PlayerControl& control, const PlayerControl::PlayerData& data) {
            RegisterSnake(userId, &control, data);
        });
    _onBotDied = BotSnake::DiedAgainstBody.AddListener([this](BotSnake& bot) { RemoveBot(bot); });
    StartTask(WaitForLocalSnake());
}

Task GameMultiplayer::WaitForLocalSnake() {
    co_await Until{[] { return static_cast<bool>(PlayerControl::Mine); }};
    PlayerControl::Mine->OnReady();
    MatchHooks::CallToggleLoadingScreen(false);
}

Task GameMultiplayer::Start() {
    co_await Until{[] { return Network::IsConnected() && Network::InRoom(); }};
    if (!Network::IsMasterClient()) co_return;
    co_await Until{[] { return FoodMaster::Instance && FoodMaster::Instance->IsReady(); }};
    // The service-wide count of players in rooms, as the rooms service last reported it; a report
    // that has not caught up with this room yet counts at least the players in it.
    const int inRooms = std::max(Network::CountOfPlayersInRooms(), static_cast<int>(Network::PlayerList().size()));
    const int count = BotsFor(inRooms);
    for (int i = 0; i < count; ++i) {
        CreateBot(static_cast<std::uint8_t>(kFirstBotId - i));
        co_await NextFrame{};
    }
    ShareBoard();
}

void GameMultiplayer::ShareBoard() {
    // Bots come and go on the master's board only: the others take the whole board from it.
    if (PlayerControl::Mine && Network::IsMasterClient() && Network::PlayerList().size() > 1)
        PlayerControl::Mine->ShareRanking();
}

std::string GameMultiplayer::BotName() {
    const int ms = static_cast<int>(WallClock::UtcNowMs() % 1000);
    const int r = ms > 0 ? Random::Range(0, ms) : 0;
    return fmt::format("Bot-{:03d}", r);
}

Ref<BotSnake> GameMultiplayer::CreateBot(const std::uint8_t id) {
    if (!FoodMaster::Instance) return {};
    const Vec3 point = FoodMaster::Instance->RandomPosition(false);
    Ref<GameObject> go = Network::InstantiateRoomObject("Bot/Agent", point, math::Identity());
    if (!go) return {};
    Ref<BotSnake> bot(go->GetComponent<BotSnake>());
    if (!bot) return {};
    const int length = Random::Range(kMinBotLength, kMaxBotLength + 1);
    const std::string name = BotName();
    const int skin = Random::Range(0, 30);
    bot->Init(id, name, static_cast<std::uint8_t>(length - kMinBotLength), static_cast<std::uint8_t>(length),
              static_cast<std::uint8_t>(skin));
    bots.push_back(bot);
    _heldIds.insert(id);
    ++_botsCreated;
    if (bot->Info()) MatchEvents::BotAdded.Invoke(*bot->Info());
    return bot;
}

std::optional<std::uint8_t> GameMultiplayer::FreeBotId() const {
    for (int id = kFirstBotId; id >= 0; --id)
        if (!_heldIds.contains(static_cast<std::uint8_t>(id))) return static_cast<std::uint8_t>(id);
    return std::nullopt;
}

void GameMultiplayer::RemoveBot(BotSnake& snake) {
    std::erase_if(bots, [&](const Ref<BotSnake>& b) { return b.get() == &snake; });
    if (snake.Info()) {
        _heldIds.erase(snake.Info()->id);
        MatchEvents::BotRemoved.Invoke(*snake.Info());
    }
    // A fresh id: one still in play would make two bots share a board row.
    if (const auto id = FreeBotId()) CreateBot(*id);
    else log::Error("!!! RemoveBot ERROR !!! every bot id is in play");
    ShareBoard();
}

void GameMultiplayer::RegisterSnake(const std::string& ownerUserId, PlayerControl* playerControl,
                                    const PlayerControl::PlayerData& /*data*/) {
    if (players.contains(ownerUserId)) return;
    players.emplace(ownerUserId, Ref<PlayerControl>(playerControl));
}

void GameMultiplayer::CheckAndShare() {
    if (PlayerControl::Mine) PlayerControl::Mine->ShareData();
}

void GameMultiplayer::OnPlayerEnteredRoom(const NetPlayer& player) {
    log::Info("OnPlayerEnteredRoom: {}", player.nickName);
    StartTask(ShareLater());
}

Task GameMultiplayer::ShareLater() {
    co_await Seconds{1.0f};
    CheckAndShare();
}

void GameMultiplayer::OnPlayerLeftRoom(const NetPlayer& player) { log::Info("OnPlayerLeftRoom: {}", player.nickName); }

void GameMultiplayer::OnMasterClientSwitched(const NetPlayer& /*newMaster*/) {
    if (Network::IsMasterClient()) AdoptBots();
}

void GameMultiplayer::AdoptBots() {
    // The roster of the master that left went with it: this client takes over every bot in the
    // arena, and the ids on the board, so a replacement never shares a row with a bot in play.
    bots.clear();
    for (const Ref<GameObject>& root : SceneManager::GetActiveScene().GetRootGameObjects()) {
        if (!root) continue;
        for (BotSnake* bot : root->GetComponentsInChildren<BotSnake>(true)) {
            if (!bot || bot->dead) continue;
            bots.emplace_back(bot);
            if (bot->Info()) _heldIds.insert(bot->Info()->id);
        }
    }
    if (RankingPanel::Instance)
        for (const RankingPanel::PlayerRankItem& entry : RankingPanel::Instance->players)
            if (const auto id = BotIdOf(entry.id)) _heldIds.insert(*id);
    log::Info("[MP] Took over {} bots", bots.size());
}

void GameMultiplayer::OnDestroy() {
    MatchEvents::SnakeRegistered.RemoveListener(_onSnakeRegistered);
    BotSnake::DiedAgainstBody.RemoveListener(_onBotDied);
    if (Instance.get() == this) Instance = nullptr;
    if (Network::IsConnected()) Network::Disconnect();
}

void GameMultiplayer::OnApplicationQuit() {
    if (Network::IsConnected()) Network::Disconnect();
}

}  // namespace sa
