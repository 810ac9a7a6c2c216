#pragma once
// The networked half of a human player's snake: builds the local snake for its player on every
// client, keeps it in step with the owner, carries the player's messages (details, eating, dying,
// the ranking exchange) and, on the owner's client, reads the joystick and keys.
#include "platform/richtext.h"
#include <cstdint>
#include <optional>
#include <string>

#include "platform/network.h"
#include "platform/joystick.h"
#include "platform/json_record.h"
#include "arena/PeerDelays.h"
#include "arena/PieceScatter.h"
#include "net/motion/DeadReckoning.h"

namespace sa {

class Joystick;
class SnakeHead;
class Text;

class PlayerControl : public NetworkBehaviour {
public:
    // The player's details in a match; the body of "RegisterSnake" and "SyncData".
    struct PlayerData {
        std::int32_t skinId = 0;
        std::int32_t length = 15;
        std::string displayName;
        friend bool operator==(const PlayerData&, const PlayerData&) = default;
    };

    static Ref<PlayerControl> Mine;
    static constexpr std::int32_t kStartLength = 15;
    static constexpr float kBoostFactor = 2.5f;
    // Longest piece of the ranking snapshot in one RPC argument (the wire bounds a text at 1024),
    // and the most pieces one call carries (the wire bounds a message at 16 KiB).
    static constexpr std::size_t kSnapshotPiece = 1000;
    static constexpr std::size_t kMaxSnapshotPieces = 12;
    // Seconds between the owner's pings that measure the delay to each other player, and the
    // shortest gap between two answers to one player (a peer pinging faster gets fewer answers).
    static constexpr float kPingInterval = 1.0f;
    static constexpr float kMinPongGap = 0.5f;
    // Human deaths this process scattered as the master client, and the pieces left (reports, tests).
    static inline int DeathsScatteredHere = 0;
    static inline int PiecesScatteredHere = 0;
    // Snakes of departed players this process removed as the master client (reports, tests).
    static inline int DepartedRemovedHere = 0;

    float MaxSpeed = 3.0f;
    bool IsDead = false;
    bool IsBoosting = false;
    float Speed = 0.0f;
    Ref<GameObject> Trail;
    Ref<Transform> Sync;
    Ref<Text> PlayerNameText;

    const std::optional<PlayerData>& Data() const { return _data; }
    Ref<GameObject> SnakeInstance() const { return _snakeInstance; }

    void OnNetworkInstantiate() override;
    Task Start() override;
    void Update() override;
    void LateUpdate() override;  // keeps the name over the head, once the head has moved
    void OnDestroy() override;
    const RpcTable& Rpcs() const override;
    void OnSerializeView(StateStream& stream) override;
    // This client created the object: only the player's own client drives its snake (a departed
    // player's snake is driven by nobody).
    bool IsOwnedHere() const;
    // The user id of the player who created the object.
    std::string OwnerUserId() const;
    // On the master client: sends its ranking board to every other client (which replace theirs).
    void ShareRanking();

    void OnReady();
    void ShareData();
    Task _Setup(std::int32_t gridStartIndex);

    // RPC handlers, named after their RPCs.
    void RequestUpdateRanking(const RpcInfo& info);
    void ResponseUpdateRanking(const RpcInfo& info, const std::string& json);
    void RegisterSnake(const RpcInfo& info, const std::string& json);
    void SyncData(const RpcInfo& info, const std::string& json);
    void OnEatFood(const RpcInfo& info, std::int32_t ownerId, std::int32_t viewId);
    void Die(const RpcInfo& info);
    void InvokeDie(const RpcInfo& info);
    void Ping(const RpcInfo& info, std::int32_t sentMs);
    void Pong(const RpcInfo& info, std::int32_t sentMs, std::int32_t toActor, std::int32_t answeredMs);

    // The head as this client draws it (a remote one placed by dead reckoning); none before the snake.
    std::optional<Vec3> DrawnHead() const;
    // Timed states of a remote snake taken so far (the stream's own count, for reports and tests).
    int StatesTaken() const { return _statesTaken; }

private:
    friend struct PlayerControlAccess;  // test support: builds a controller's snake without the rooms
    bool FromOwner(const NetPlayer& sender, std::string_view rpc) const;
    bool FromMaster(const NetPlayer& sender, std::string_view rpc) const;
    void Steer();
    // The player who created this snake is no longer in the room (left, or dropped for good).
    bool HasDeparted() const;
    // On the master: the departed player's snake becomes food and is destroyed everywhere.
    void RemoveDeparted();
    // How a snake ends once its body is food: destroyed here (its player left), or its owner told
    // it died (the owner destroys it and leaves).
    enum class Ending { Destroy, Told };
    // The body as pieces, once (empty after the first call).
    PieceScatter TakeScatter();
    void ScatterBodyThen(Ending ending);
    Task ScatterWhenCovered(PieceScatter scatter, Ending ending);
    void End(Ending ending);
    void DrawRemoteHead();
    void TakeMotion(std::int32_t sentMs, const Vec3& head, float forwardX, float forwardZ, float speed);
    void ReportScore() const;
    void PingPeers();
    static double MotionNow();
    static std::int32_t NowMs();
    std::int32_t OwnerNumber() const;

    std::optional<PlayerData> _data;
    Ref<GameObject> _snakeInstance;
    Ref<SnakeHead> _snakeHead;
    bool _firstTake = true;
    bool _removed = false;
    bool _scattered = false;  // on the master: its body became food once (a death, or its player leaving)
    // A remote snake's head: where its owner has it now, from the owner's timestamped states.
    motion::DeadReckoning _motion;
    // On the owner's client: the delay from each other player; on a copy: when it last answered a ping.
    PeerDelays _delays;
    float _sincePing = 0.0f;
    int _statesTaken = 0;
    double _lastPongAt = -1.0;
    Ref<Joystick> _joystick;
};

SA_JSON_RECORD_DECLARE(PlayerControl::PlayerData);

}  // namespace sa
