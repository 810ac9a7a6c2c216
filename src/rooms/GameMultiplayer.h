#pragma once
// The roster of the match: human players' controllers by user id and the bots this client created.
// On the master it fills the match with bots once the food field is ready and replaces a bot that
// died against another body; everywhere it takes the loading overlay down once the local snake is
// there, shares the local details with newcomers and ends the rooms connection with the arena.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/network.h"
#include "arena/PlayerControl.h"
#include "world/BotSnake.h"

namespace sa {

class BotSnake;

class GameMultiplayer : public NetworkBehaviour {
public:
    static Ref<GameMultiplayer> Instance;

    std::map<std::string, Ref<PlayerControl>> players;
    std::vector<Ref<BotSnake>> bots;

    static constexpr int kMatchSize = 15;
    static constexpr std::uint8_t kFirstBotId = 255;
    static constexpr int kMinBotLength = 15;
    static constexpr int kMaxBotLength = 29;

    // How many bots the master adds when n players are in rooms service-wide.
    static int BotsFor(int playersInRooms) { return playersInRooms > kMatchSize - 1 ? 0 : kMatchSize - playersInRooms; }
    // "Bot-" and three digits drawn below the millisecond part of the UTC time.
    static std::string BotName();

    void RegisterSnake(const std::string& ownerUserId, PlayerControl* playerControl, const PlayerControl::PlayerData& data);
    Ref<BotSnake> CreateBot(std::uint8_t id);
    void RemoveBot(BotSnake& snake);
    // The highest id counting down from 255 that no bot of this client holds: a bot holds its id from
    // its creation until it is removed (one that died against an obstacle keeps its board row, and
    // so its id). None when all 256 are held.
    std::optional<std::uint8_t> FreeBotId() const;
    void CheckAndShare();
    int BotsCreated() const { return _botsCreated; }

    void Awake() override;
    Task Start() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;
    void OnPlayerEnteredRoom(const NetPlayer& player) override;
    void OnPlayerLeftRoom(const NetPlayer& player) override;
    void OnMasterClientSwitched(const NetPlayer& newMaster) override;

private:
    Task WaitForLocalSnake();
    void ShareBoard();
    void AdoptBots();
    Task ShareLater();

    int _botsCreated = 0;
    std::uint64_t _onSnakeRegistered = 0, _onBotDied = 0;
    std::set<std::uint8_t> _heldIds;
};

}  // namespace sa
