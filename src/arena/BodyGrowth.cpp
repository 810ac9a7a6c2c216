/*
 * Grows a snake body by one step: AddPart picks a template, places a copy behind the last part,
 * then thickens the whole body. The state lives in the caller's fields, which GrowingBody refers
 * to, so each step changes them directly.
 */
#include "arena/BodyGrowth.h"

#include <algorithm>

#include "platform/network.h"
#include "platform/visuals.h"

namespace sa {

Ref<GameObject> BodyGrowth::PickTemplate(const GrowingBody& body, const GrowthRule::Pick pick) {
    std::int32_t& index = body.bodypartIndex;
    // Only reads the index; AddPart flips it once the part exists, so a failed copy keeps the
    // turn.
    if (pick == GrowthRule::Pick::SecondOnTwo) return index == 2 ? body.bodyprefab2 : body.bodyprefab;
    if (index == 1) {
        index = 2;
        return body.bodyprefab;
    }
    if (index == 2) {
        index = 1;
        return body.bodyprefab2;
    }
    // Any other index yields no template and stays unchanged.
    return {};
}

Ref<GameObject> BodyGrowth::MakePart(const GameObject& templ, const Transform& tail, const GrowthRule& rule) {
    const Vec3 tp = tail.position();
    const Vec3 at{tp.x, tp.y - rule.below, tp.z};
    // Passes the template's name, not the object.
    if (rule.replicateInRoom && Network::InRoom()) return Network::Instantiate(templ.name(), at, tail.rotation());
    return Instantiate(templ, at, tail.rotation());
}

Ref<GameObject> BodyGrowth::AddPart(const GrowingBody& body, const GrowthRule& rule, const std::string& tag) {
    const Ref<GameObject> templ = PickTemplate(body, rule.pick);
    Ref<GameObject> part;
    if (templ && !body.parts.empty() && body.parts.back()) part = MakePart(*templ, *body.parts.back(), rule);
    if (!part) {
        if (rule.lowerOrderAlways) body.orderInLayerIndex -= 1;
        return {};
    }
    part->SetTag(tag);
    part->transform().SetParent(&body.root, true);
    if (auto* sprite = part->GetComponentInChildren<SpriteRenderer>(true)) sprite->sortingOrder = body.orderInLayerIndex;
    body.parts.emplace_back(part->transform());
    // Runs after the new part joins the list, so it gets the common scale too.
    Thicken(body.parts, rule.thickening, body.scaleChange);
    if (rule.pick == GrowthRule::Pick::SecondOnTwo) body.bodypartIndex = body.bodypartIndex == 1 ? 2 : 1;
    if (rule.hideEffects)
        for (ParticleSystem* effect : part->GetComponentsInChildren<ParticleSystem>(true)) effect->gameObject().SetActive(false);
    body.orderInLayerIndex -= 1;
    return part;
}

void BodyGrowth::Thicken(const std::vector<Ref<Transform>>& parts, const float step, Vec3& scaleChange) {
    if (parts.empty() || !parts[0]) return;
    // Capped: a head at 1.48 with step 0.05 gives 1.5, not 1.53.
    const float s = std::min(kMaxScale, parts[0]->localScale().x + step);
    scaleChange = Vec3{s};
    for (const Ref<Transform>& part : parts)
        if (part) part->SetLocalScale(scaleChange);
}

}  // namespace sa
