#include "rooms/MatchDriverCommands.h"

#include <nlohmann/json.hpp>

#include "arena/PlayerControl.h"
#include "arena/RankingPanel.h"
#include "platform/engine.h"
#include "platform/engine_driver.h"
#include "world/BotSnake.h"

namespace sa {
namespace {

nlohmann::json Point(const Vec3& p) { return nlohmann::json::array({p.x, p.y, p.z}); }

void Heads(const nlohmann::json& /*request*/, nlohmann::json& reply) {
    nlohmann::json heads = nlohmann::json::array();
    for (const Ref<GameObject>& root : SceneManager::GetActiveScene().GetRootGameObjects()) {
        if (!root) continue;
        for (const PlayerControl* player : root->GetComponentsInChildren<PlayerControl>(true)) {
            const auto head = player ? player->DrawnHead() : std::nullopt;
            if (!head) continue;
            heads.push_back({{"owner", player->OwnerUserId()}, {"kind", "player"}, {"mine", player->IsOwnedHere()},
                             {"head", Point(*head)}});
        }
        for (const BotSnake* bot : root->GetComponentsInChildren<BotSnake>(true)) {
            if (!bot || !bot->IsBuilt() || bot->dead || !bot->head || !bot->Info()) continue;
            heads.push_back({{"owner", RankingPanel::BotKey(bot->Info()->id)}, {"kind", "bot"}, {"mine", bot->IsMine()},
                             {"head", Point(bot->head->position())}});
        }
    }
    reply["heads"] = heads;
}

}  // namespace

void MatchDriverCommands::Register() { DriverCommands::Register("match.heads", Heads); }

}  // namespace sa
