/*
 * Gathers what the live scenes show into a flat draw list, together with the main camera's
 * position, size and background. A collection empties the list, reads the camera, then walks the
 * roots of the active and the kept scene for labels, sprites and particles. Animator looks and
 * sorting layers sit in one table shared by the whole process, so they must be registered before
 * the collection that is to use them. An unknown state or layer is no error: it falls back to no
 * effect or to layer 0.
 */
#include "render/SceneCollector.h"

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "engine/ui/Animator.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/SpriteRenderer.h"
#include "platform/engine_gameobject.h"
#include "platform/engine_scene.h"

namespace sa::render {

namespace {

// The transparent comparator lets a string_view be looked up without building a string.
struct Registry {
    std::map<std::string, AnimatorLook, std::less<>> looks;
    std::map<std::string, int, std::less<>> layers;
};

Registry& Tables() {
    static Registry registry;
    return registry;
}

int LayerIndex(const std::string_view name) {
    const auto& layers = Tables().layers;
    const auto it = layers.find(name);
    return it == layers.end() ? 0 : it->second;
}

// The look of the nearest animator on the object or above it, with its pulse at this moment.
struct Effect {
    float scale = 1.0f;
    Color tint{255, 255, 255, 255};
};

// The animator's current state is tried first, then its true bool parameters in the controller's
// order, each under "param:" plus its name; the first with a look wins. With no match the result
// is neutral: scale 1 and a white tint.
Effect EffectOf(const GameObject& object) {
    const Animator* const animator = object.GetComponentInParent<Animator>();
    if (animator == nullptr || !animator->isActiveAndEnabled() || Tables().looks.empty()) return {};
    const auto& looks = Tables().looks;
    const AnimatorLook* look = nullptr;
    if (const auto it = looks.find(animator->CurrentState()); it != looks.end()) look = &it->second;
    if (look == nullptr && animator->runtimeAnimatorController() != nullptr) {
        for (const auto& p : animator->runtimeAnimatorController()->parameters) {
            if (p.type != AnimatorParameterType::Bool || !animator->GetBool(p.name)) continue;
            if (const auto it = looks.find("param:" + p.name); it != looks.end()) {
                look = &it->second;
                break;
            }
        }
    }
    if (look == nullptr) return {};
    // Only the fraction of the time counts, so the pulse repeats each cycle. At time 2.5 the phase
    // is 0.5 and the sine 1, so a pulse of 0.1 gives scale 1.1; at whole numbers the scale is back
    // to 1.
    const float phase = animator->NormalizedTime() - std::floor(animator->NormalizedTime());
    return {1.0f + look->pulse * std::sin(phase * std::numbers::pi_v<float>), look->tint};
}

void CollectFrom(const GameObject& root, SceneDrawList& list) {
    // Labels outside every canvas stand in the world: a name over a snake.
    for (const sa::Text* const text : root.GetComponentsInChildren<sa::Text>()) {
        if (!text->enabled() || text->GetComponentInParent<Canvas>(true) != nullptr) continue;
        const Vec3 at = text->transform().position();
        list.Add(SceneLabel{text->VisibleText(), at.x, at.z, text->fontSize,
                            ToColor(text->color.r, text->color.g, text->color.b, text->color.a)});
    }
    if (!root.activeInHierarchy()) return;
    for (const SpriteRenderer* const sr : root.GetComponentsInChildren<SpriteRenderer>()) {
        if (!sr->enabled() || sr->sprite.IsEmpty() || sr->color.a <= 0.0f) continue;
        const Transform& t = sr->transform();
        const Vec3 p = t.position();
        const Vec3 scale = t.lossyScale();
        const Effect effect = EffectOf(sr->gameObject());
        SceneSprite s;
        s.sprite = sr->sprite.name;
        // Only a sprite with its own texture carries a cut and a pivot; otherwise both keep their
        // defaults and the name alone identifies the art.
        if (sr->sprite.texture) {
            s.texture = sr->sprite.texture;
            const UiRect& r = sr->sprite.rect;
            s.source = RectF{r.x, r.y, r.width, r.height};
            // The model's pivot counts up from the bottom; the painter's down from the top.
            s.pivot = PointF{sr->sprite.pivot.x, 1.0f - sr->sprite.pivot.y};
        }
        s.x = p.x;
        s.y = p.y;
        s.z = p.z;
        // Sprites lie on the floor, the x-z plane, so the height follows the z scale, not y. A
        // flip becomes a negative size, which the painter takes as mirroring about the pivot:
        // width 2 at scale 1.5 with flipX gives -3.
        s.width = sr->size.x * scale.x * effect.scale * (sr->flipX ? -1.0f : 1.0f);
        s.height = sr->size.y * scale.z * effect.scale * (sr->flipY ? -1.0f : 1.0f);
        // The yaw: the heading of the object's forward on the floor, clockwise from +z seen from above.
        const Vec3 f = t.forward();
        // With x as the first argument, +z gives 0 degrees and +x gives 90. A forward pointing
        // straight up or down has no heading on the floor and gets 0.
        s.yawDegrees = std::fabs(f.x) + std::fabs(f.z) > 1e-6f ? std::atan2(f.x, f.z) * 180.0f / std::numbers::pi_v<float> : 0.0f;
        s.tint = ToColor(sr->color.r, sr->color.g, sr->color.b, sr->color.a) * effect.tint;
        s.sortingLayer = LayerIndex(sr->sortingLayer);
        s.sortingOrder = sr->sortingOrder;
        list.Add(std::move(s));
    }
    for (const ParticleSystem* const ps : root.GetComponentsInChildren<ParticleSystem>()) {
        if (!ps->enabled()) continue;
        // Positions go out as stored, without applying the system's own transform.
        for (const Particle& particle : ps->particles()) {
            SceneParticle sp;
            sp.x = particle.position.x;
            sp.y = particle.position.y;
            sp.z = particle.position.z;
            sp.size = particle.size;
            sp.colour = ToColor(particle.color.r, particle.color.g, particle.color.b, particle.color.a);
            list.Add(sp);
        }
    }
}

}  // namespace

Color ToColor(const float r, const float g, const float b, const float a) { return Color::FromFloat(r, g, b, a); }

// The key is a state name, or "param:" plus a bool parameter's name. Setting the same key again
// replaces its look.
void SceneCollector::SetLook(std::string key, const AnimatorLook look) { Tables().looks.insert_or_assign(std::move(key), look); }

void SceneCollector::ClearLooks() { Tables().looks.clear(); }

// Replaces all layers. For Back, Default, Front the loop assigns 0, 1, 2 and the shift turns them
// into -1, 0, 1. Without a Default the numbers stay counted from 0, so unknown layers share the
// bottom one's.
void SceneCollector::SetSortingLayers(const std::initializer_list<std::string_view> bottomFirst) {
    auto& layers = Tables().layers;
    layers.clear();
    int index = 0;
    for (const std::string_view name : bottomFirst) layers.emplace(std::string(name), index++);
    // Default keeps the value 0 so unknown layers sort with it.
    if (const auto it = layers.find("Default"); it != layers.end()) {
        // Copied by value because the loop below also changes Default's own entry.
        const int shift = it->second;
        for (auto& [name, value] : layers) value -= shift;
    }
}

// Without a main camera this returns false with the list already emptied, while the camera and
// background keep their old values.
bool SceneCollector::Collect(SceneDrawList& list, TopDownCamera& camera, Color& background) const {
    list.Clear();
    const Camera* const main = Camera::main();
    if (main == nullptr) return false;
    const Vec3 at = main->transform().position();
    camera.x = at.x;
    camera.y = at.y;
    camera.z = at.z;
    camera.orthographicSize = main->orthographicSize;
    background = ToColor(main->backgroundColor.r, main->backgroundColor.g, main->backgroundColor.b, 1.0f);
    for (const Scene& scene : {SceneManager::GetActiveScene(), SceneManager::KeptScene()}) {
        if (!scene.IsValid()) continue;
        for (const Ref<GameObject>& root : scene.GetRootGameObjects()) {
            if (root) CollectFrom(*root, list);
        }
    }
    return true;
}

}  // namespace sa::render
