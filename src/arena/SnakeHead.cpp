/*
 * Sorts the head's trigger contacts by tag. Food plays the eating animation on any client, but
 * only the owner's client announces the meal and collects the rewards. Obstacles and other snakes
 * lead to Kill, which passes on to SnakeMovement::KillSnake once the spawn grace is over; that
 * call does nothing on a copy.
 */
#include "arena/SnakeHead.h"

#include "arena/GameManager.h"
#include "platform/network.h"
#include "arena/PlayerControl.h"
#include "arena/SnakeMovement.h"
#include "arena/BotBody.h"

namespace sa {

void SnakeHead::Update() { timeTillCanDie -= Time::deltaTime(); }

void SnakeHead::OnTriggerEnter(Collider& other) {
    if (!snakeMovement) return;
    GameObject& o = other.gameObject();
    if (o.CompareTag("Food")) {
        OnFood(o);
    } else if (o.CompareTag("Obstacle")) {
        Kill();
    } else if (o.CompareTag(enemyTag)) {
        OnEnemy(o);
    } else if (o.CompareTag("Player") && !snakeMovement->IsOwnedHere()) {
        // Another human's head on the local snake's body: remembered for the kill credit.
        _touchedLocalBodyAt = Time::time();
    }
}

void SnakeHead::OnFood(GameObject& food) {
    SnakeMovement& body = *snakeMovement;
    const bool owned = body.IsOwnedHere();
    if (owned) {
        const NetworkView* piece = food.GetComponent<NetworkView>();
        if (const NetworkView* controllerView = body.Controller->networkView()) {
            // The piece's view id is sent as 0 when the food has no NetworkView.
            controllerView->RPC("OnEatFood", RpcTarget::All, static_cast<std::int32_t>(controllerView->ViewID()),
                                static_cast<std::int32_t>(piece ? piece->ViewID() : 0u));
        }
    }
    // Allows one wave per half second: of meals at 0, 0.3 and 0.6 s, the second shows none.
    // SnakeMovement::Update runs the timer down.
    if (body.timeTillCanPlayEatAnimation <= 0.0f) {
        body.eatAnimation();
        body.timeTillCanPlayEatAnimation = 0.5f;
    }
    if (owned && GameManager::instance) {
        GameManager& gm = *GameManager::instance;
        gm.AddMass(1);
        gm.AddScore(2);
        gm.AddExp(5);
        gm.AddSessionExp(5);
    }
}

void SnakeHead::OnEnemy(GameObject& other) {
    SnakeMovement& body = *snakeMovement;
    const bool alive = body.Controller && !body.Controller->IsDead;
    SnakeMovement* s = other.GetComponentInParent<SnakeMovement>(true);
    // The snake's own parts do not count as a hit here; another human's snake does, once both are
    // ready.
    if (s && s != &body) {
        if (s->IsReady() && body.IsReady() && alive) Kill();
        return;
    }
    if (other.GetComponentInParent<BotBody>(true) && body.IsReady() && alive) Kill();
}

void SnakeHead::Kill() {
    if (timeTillCanDie > 0.0f) return;  // spawn grace
    snakeMovement->KillSnake();
}

// The stored time starts far in the past, so this is false until a first touch; a touch at 10 s
// counts up to and including 11 s.
bool SnakeHead::TouchedLocalBodyRecently() const { return Time::time() - _touchedLocalBodyAt <= kKillCreditWindow; }

}  // namespace sa
