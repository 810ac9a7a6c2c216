#pragma once
// The live leaderboard of the match: one entry per human and per bot, ordered by score, the top
// entries shown in the authored rows with a marker on the local player's row.
#include "platform/ui.h"
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/network.h"
#include "platform/json_record.h"

namespace sa {

class CanvasGroup;
class Image;
class Text;
struct PlayerInfo;

class RankingPanel : public NetworkBehaviour {
public:
    struct RankingItem {
        Ref<Text> PlayerName;
        Ref<Text> PlayerScore;
    };
    struct PlayerRankItem {
        std::string id;
        std::string name;
        std::int32_t score = 0;
        friend bool operator==(const PlayerRankItem&, const PlayerRankItem&) = default;
    };

    static constexpr float kTopRowY = 550.0f;
    static constexpr float kRowSpacing = 108.0f;

    std::vector<RankingItem> playerRanks;
    Ref<CanvasGroup> Group;
    Ref<Image> me;
    std::vector<PlayerRankItem> players;
    static Ref<RankingPanel> Instance;
    bool isShow = true;

    void Awake() override;
    void OnDestroy() override;

    void AddBot(const PlayerInfo& info);
    void RemoveBot(const PlayerInfo& info);
    void UpdateScore(std::string_view id, std::int32_t amount);
    // A human's score from its snake's length, which every client keeps from the owner's own
    // messages. It holds over what a snapshot of the master says (which may predate a meal still on
    // its way to the master) and over the meals counted one by one.
    void ReportScore(const std::string& id, std::int32_t score);
    std::string Export() const;
    void SortFromSnapshot(std::string_view json);
    void OnToggerShow();
    void Sort();

    void OnJoinedRoom() override;
    void OnPlayerEnteredRoom(const NetPlayer& player) override;
    void OnPlayerLeftRoom(const NetPlayer& player) override;

    static std::string BotKey(std::uint8_t botId) { return "bot_" + std::to_string(botId); }

private:
    static PlayerRankItem EntryOf(const NetPlayer& player);
    void ApplyReported();
    std::map<std::string, std::int32_t, std::less<>> _reported;  // by player id, as its owner counts
    // The match's events this board follows while it lives.
    UiEvent<const std::string&>::ListenerId _onFood = 0;
    UiEvent<const PlayerInfo&>::ListenerId _onBotAdded = 0, _onBotRemoved = 0;
};

SA_JSON_RECORD_DECLARE(RankingPanel::PlayerRankItem);

}  // namespace sa
