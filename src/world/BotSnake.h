#pragma once
// A bot snake filling a free place in the match: its identity and details, the body every client
// builds locally and pulls after the head, its growth, its death and the share of its details with
// players who join later. The master client decides; the others follow its messages.
#include "platform/richtext.h"
#include "platform/steering.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arena/BotBody.h"
#include "arena/PieceScatter.h"
#include "platform/network.h"
#include "platform/ui.h"
#include "profile/PlayerInfo.h"

namespace sa {

class Steering;
class Text;

class BotSnake : public BotBody {
public:
    Ref<Transform> head;
    Ref<Text> PlayerNameText;
    std::vector<Ref<Transform>> BodyParts;
    float mindistance = 0.25f;
    float speed = 1.0f;
    Ref<GameObject> bodyprefab, bodyprefab2;
    Ref<GameObject> foodprefab;
    float dis = 0.0f;
    Ref<Transform> curBodyPart, PrevBodypart;
    Vec3 scaleChange{1.0f};
    bool dead = false;
    std::int32_t orderInLayerIndex = 1;
    std::int32_t bodypartIndex = 1;

    static constexpr float kThickening = 0.003f;  // per part added, up to the body's largest scale
    static constexpr float kShareDelay = 1.0f;
    // A bot of this client died against another body and wants a replacement (the roster hears it).
    static inline UiEvent<BotSnake&> DiedAgainstBody;

    const std::optional<PlayerInfo>& Info() const { return _info; }
    bool IsBuilt() const { return _built; }

    void Init(std::uint8_t id, const std::string& nickName, std::uint8_t score, std::uint8_t length, std::uint8_t skinId);
    void KillSnake();

    Task Start() override;
    void Update() override;
    const RpcTable& Rpcs() const override;
    void OnPlayerEnteredRoom(const NetPlayer& player) override;

    // Handlers of the RPCs, on the root ("Setup") and, through the head, "OnEatFood" and "Die".
    void Setup(const RpcInfo& info, std::uint8_t id, const std::string& nickName, std::uint8_t score, std::uint8_t length,
               std::uint8_t skinId);
    void OnEatFood(std::int32_t ownerId, std::int32_t viewId);
    void Die();

    void AddBodyPart();
    void Rescale();

private:
    Task Build();
    Task ShareLater();
    void SendSetup(RpcTarget target);
    void Follow();
    void SteerIfRunner();
    Task ScatterWhenCovered(PieceScatter scatter);

    bool _firstTake = true;
    bool _scattered = false;  // on the master: its body became food once
    std::optional<PlayerInfo> _info;
    Ref<Steering> _steerable;
    bool _built = false;
};

// The head of a bot: its contacts, decided on the client that runs the bot (the master).
class EnemySnakeHead : public NetworkBehaviour {
public:
    Ref<BotSnake> botSnake;
    void OnTriggerEnter(Collider& other) override;
    const RpcTable& Rpcs() const override;
    void OnEatFood(const RpcInfo& info, std::int32_t ownerId, std::int32_t viewId);
    void Die(const RpcInfo& info, std::int32_t ownerId);

private:
    void SendDie();
};

// The bot's sensor volume: sets the pace its body follows at (faster for a moment near food).
class BotDir : public Component {
public:
    float dirTime = 3.0f;
    Ref<BotSnake> bot;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace sa
