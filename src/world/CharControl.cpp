/*
 * Moves a critter each frame and ends it after a quick run of touches. A trigger contact turns it
 * and speeds it up at once, but a task counts the touch half a second later; the per-frame step
 * reads that count and the series clock to choose between dying, calming down and walking on. In a
 * networked game the dying critter sends a request to the master client, which drops the food and
 * removes the object for the room; offline the critter does both itself.
 */
#include "world/CharControl.h"

#include <algorithm>

#include "core/Log.h"
#include "platform/engine.h"
#include "platform/settings_store.h"

namespace sa {

Task CharControl::Start() {
    audioLevel = SettingsStore::GetFloat("AudioGame", 1.0f);
    forward = math::AngleAxis(0.0f, math::Up());
    backward = math::AngleAxis(180.0f, math::Up());
    right = math::AngleAxis(90.0f, math::Up());
    left = math::AngleAxis(-90.0f, math::Up());
    co_return;
}

Quat CharControl::FacingOf(const std::int32_t dir) const {
    switch (dir) {
        case 0: return forward;
        case 1: return backward;
        case 2: return right;
        case 3: return left;
        default: return transform().rotation();
    }
}

Vec3 CharControl::AxisOf(const std::int32_t dir) {
    switch (dir) {
        case 0: return {0.0f, 0.0f, 1.0f};
        case 1: return {0.0f, 0.0f, -1.0f};
        case 2: return {1.0f, 0.0f, 0.0f};
        case 3: return {-1.0f, 0.0f, 0.0f};
        default: return Vec3{0.0f};
    }
}

void CharControl::Flash(const bool red) {
    auto* sprite = GetComponentInChildren<SpriteRenderer>(true);
    auto* mesh = GetComponentInChildren<MeshRenderer>(true);
    // The red look is a fresh material, so chickMat stays unchanged and can be put back when the
    // flash ends.
    const Rgba colour = red ? Rgba{1.0f, 0.0f, 0.0f, 1.0f} : chickMat.color;
    if (sprite) sprite->color = colour;
    if (mesh) mesh->material = red ? Material{chickMat.name + "_hit", colour} : chickMat;
}

void CharControl::OnTriggerEnter(Collider& /*other*/) {
    isHitted = true;
    speed = kRunSpeed;
    Flash(true);
    StartTask(CountTouch());
    const std::int32_t old = direction;
    direction = Random::Range(0, 4);
    // One reroll makes a repeat unlikely, not impossible: with even odds the old direction
    // survives 1 time in 16.
    if (direction == old) direction = Random::Range(0, 4);
}

Task CharControl::CountTouch() {
    co_await Seconds{kCountDelay};
    Flash(false);
    hitNum += 1;
}

void CharControl::Update() {
    const float dt = Time::deltaTime();
    if (isHitted) timeFromLastHit += dt;
    // The clock starts at the first touch and counts arrive 0.5 s late. An eighth touch at 2.4 s
    // is counted near 2.9 s and kills; at 2.6 s it is counted near 3.1 s, too late for this
    // branch.
    if (timeFromLastHit <= kSeriesSeconds && hitNum > 7) {
        const Vec3 p = transform().position();
        if (Network::IsConnected()) {
            AudioSource::PlayClipAtPoint(killAudio, p, audioLevel);
            if (const NetworkView* view = networkView())
                view->RPC("OnCharWasKilled", RpcTarget::MasterClient, static_cast<std::int32_t>(view->ViewID()));
        } else {
            if (food) Instantiate(*food, Vec3{p.x, 0.28f, p.z}, math::Identity());
            AudioSource::PlayClipAtPoint(killAudio, p, audioLevel);
            Destroy(&gameObject());
        }
    } else if (timeFromLastHit > kSeriesSeconds && hitNum <= 4) {
        hitNum = 0;
        timeFromLastHit = 0.0f;
        isHitted = false;
        speed = kCalmSpeed;
    }
    // After the offline death above this call still runs on, and a dying critter must not take
    // another step.
    if (gameObject().isDestroying()) return;
    Transform& t = transform();
    if (direction >= 0 && direction <= 3) {
        t.SetRotation(math::Slerp(t.rotation(), FacingOf(direction), dt * 100.0f));
        t.SetPosition(t.position() + AxisOf(direction) * (speed * dt));
    }
}

const RpcTable& CharControl::Rpcs() const {
    static const RpcTable table{RpcMethod("OnCharWasKilled", &CharControl::OnCharWasKilled)};
    return table;
}

void CharControl::OnCharWasKilled(const std::int32_t id) {
    // Any player in the room may report a dying critter; the master acts once.
    if (!Network::IsMasterClient()) return;
    log::Info("OnCharWasKilled processing...");
    const NetworkView* critter = Network::FindView(static_cast<std::uint32_t>(id));
    if (!critter) return;  // an earlier request already removed it
    // Position and food name have to be read before the view is destroyed below.
    const Vec3 p = critter->transform().position();
    if (const auto* control = critter->GetComponent<CharControl>(); control && control->food)
        Network::InstantiateRoomObject(control->food->name(), Vec3{p.x, 0.28f, p.z}, math::Identity());
    Network::Destroy(*critter);
}

Task CharControl::PlayAudio() {
    if (auto* source = GetComponent<AudioSource>()) {
        source->SetVolume(audioLevel);
        source->PlayOneShot(killAudio, audioLevel);
    }
    co_await Seconds{1.0f};
    Destroy(&gameObject());
}

}  // namespace sa
