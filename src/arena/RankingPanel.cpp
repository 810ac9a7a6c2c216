/*
 * Keeps the leaderboard's entries and paints them. Bots come and go through match events, humans
 * through the room callbacks, and a master's snapshot can replace the whole list. Scores have two
 * sources: meals counted one by one, and the lengths reported for humans in _reported, which win
 * where both exist. Changes to the list end in Sort, which orders it, fills the visible rows and
 * moves the marker.
 */
#include "arena/RankingPanel.h"

#include <algorithm>

#include "arena/MatchEvents.h"
#include "core/Log.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "platform/ui.h"
#include "profile/JsonHelper.h"
#include "profile/PlayerInfo.h"

namespace sa {

SA_JSON_RECORD(RankingPanel::PlayerRankItem, id, name, score)

Ref<RankingPanel> RankingPanel::Instance;

void RankingPanel::Awake() {
    Instance = Ref<RankingPanel>(this);
    if (me) me->gameObject().SetActive(false);
    _onFood = MatchEvents::FoodEaten.AddListener([this](const std::string& key) { UpdateScore(key, 1); });
    _onBotAdded = MatchEvents::BotAdded.AddListener([this](const PlayerInfo& info) { AddBot(info); });
    _onBotRemoved = MatchEvents::BotRemoved.AddListener([this](const PlayerInfo& info) { RemoveBot(info); });
}

// The listeners capture this panel, so they must be removed before it is gone. Instance is cleared
// only while it still points here, because another panel's Awake may have taken it over.
void RankingPanel::OnDestroy() {
    MatchEvents::FoodEaten.RemoveListener(_onFood);
    MatchEvents::BotAdded.RemoveListener(_onBotAdded);
    MatchEvents::BotRemoved.RemoveListener(_onBotRemoved);
    if (Instance.get() == this) Instance = nullptr;
}

RankingPanel::PlayerRankItem RankingPanel::EntryOf(const NetPlayer& player) {
    return {player.userId, player.nickName.empty() ? player.userId : player.nickName, 0};
}

void RankingPanel::AddBot(const PlayerInfo& info) {
    players.push_back({BotKey(info.id), info.nickName, info.score});
    Sort();
}

void RankingPanel::RemoveBot(const PlayerInfo& info) {
    const std::string key = BotKey(info.id);
    const auto it = std::find_if(players.begin(), players.end(), [&](const PlayerRankItem& p) { return p.id == key; });
    if (it != players.end()) players.erase(it);
    Sort();
}

void RankingPanel::UpdateScore(std::string_view id, const std::int32_t amount) {
    // A human whose length this client holds follows that alone (see ReportScore).
    if (_reported.find(id) != _reported.end()) return;
    const auto it = std::find_if(players.begin(), players.end(), [&](const PlayerRankItem& p) { return p.id == id; });
    if (it == players.end()) return;
    it->score += amount;
    Sort();
}

void RankingPanel::ReportScore(const std::string& id, const std::int32_t score) {
    // Kept even when no row has this id yet: a later snapshot or OnPlayerEnteredRoom applies it
    // once the row exists.
    _reported[id] = score;
    ApplyReported();
    Sort();
}

void RankingPanel::ApplyReported() {
    for (PlayerRankItem& p : players)
        if (const auto it = _reported.find(p.id); it != _reported.end()) p.score = it->second;
}

std::string RankingPanel::Export() const {
    // The log gets the board on one line: the sent text is indented, which floods a log line by line.
    log::Info("Ranking: {}", JsonHelper::ToJson(players, false));
    return JsonHelper::ToJson(players, true);
}

void RankingPanel::SortFromSnapshot(std::string_view json) {
    std::string error;
    auto items = JsonHelper::TryFromJson<PlayerRankItem>(json, &error);
    if (!items) {
        // A snapshot that does not parse changes nothing rather than emptying the board.
        log::Warning("!!! SortFromSnapshot ERROR !!! {}", error);
        return;
    }
    // The snapshot's numbers go in first and the reported lengths are laid over them: if it says
    // 20 and the owner reported 22, the row shows 22. Rows without a report keep the snapshot's
    // score.
    players = std::move(*items);
    ApplyReported();
    Sort();
}

void RankingPanel::OnToggerShow() {
    const bool wasShown = isShow;
    isShow = !isShow;
    // Toggling only dims the group to half opacity; Sort goes on updating the rows.
    if (Group) Group->alpha = wasShown ? 0.5f : 1.0f;
}

void RankingPanel::Sort() {
    // Equal scores have no fixed order between them, since std::sort is not stable.
    std::sort(players.begin(), players.end(), [](const PlayerRankItem& a, const PlayerRankItem& b) { return a.score > b.score; });
    const std::string local = Network::InRoom() ? Network::LocalPlayer().userId : std::string();
    int localRow = -1;
    for (std::size_t r = 0; r < playerRanks.size(); ++r) {
        const RankingItem& row = playerRanks[r];
        if (r < players.size()) {
            // Names come from other players: shown as typed, never as markup.
            if (row.PlayerName) row.PlayerName->SetPlainText(players[r].name);
            if (row.PlayerScore) row.PlayerScore->SetText(std::to_string(players[r].score));
            // Set only for visible rows, so a local player ranked below the last one leaves
            // localRow at -1 and the marker hidden.
            if (!local.empty() && players[r].id == local) localRow = static_cast<int>(r);
        } else {
            if (row.PlayerName) row.PlayerName->SetText("");
            if (row.PlayerScore) row.PlayerScore->SetText("");
        }
    }
    if (!me) return;
    if (localRow < 0) {
        me->gameObject().SetActive(false);
        return;
    }
    me->gameObject().SetActive(true);
    // Rows count down from the top: index 0 gives y 550, index 2 gives 550 - 216 = 334.
    if (RectTransform* rect = me->rectTransform())
        rect->SetAnchoredPosition({0.0f, kTopRowY - kRowSpacing * static_cast<float>(localRow)});
}

void RankingPanel::OnJoinedRoom() {
    const auto room = Network::CurrentRoom();
    log::Info("OnJoinedRoom: {}", room ? room->name : std::string());
    for (const RankingItem& row : playerRanks) {
        if (row.PlayerName) row.PlayerName->SetText("");
        if (row.PlayerScore) row.PlayerScore->SetText("");
    }
    for (const NetPlayer& p : Network::PlayerList()) players.push_back(EntryOf(p));
    Sort();
}

void RankingPanel::OnPlayerEnteredRoom(const NetPlayer& player) {
    players.push_back(EntryOf(player));
    // The length may have been reported before this entry existed; without this step the newcomer
    // would show 0 until the next report.
    ApplyReported();
    Sort();
}

void RankingPanel::OnPlayerLeftRoom(const NetPlayer& player) {
    const auto it = std::find_if(players.begin(), players.end(), [&](const PlayerRankItem& p) { return p.id == player.userId; });
    if (it != players.end()) players.erase(it);
    // A leftover length would be applied again if the same user id came back.
    _reported.erase(player.userId);
    Sort();
}

}  // namespace sa
