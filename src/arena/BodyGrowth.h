#pragma once
// How every snake body grows, the player's and the bots' alike: which of its two part templates the
// next part takes, where the new part stands behind the tail and under which root, its drawing
// order and effects, and the thickening of the whole body that follows each new part. A snake kind
// keeps its own fields and lends them for one step; what differs between kinds is a rule, not a copy.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace sa {

// The fields of one snake body that a growth step reads and moves on.
struct GrowingBody {
    std::vector<Ref<Transform>>& parts;  // entry 0 is the head
    Transform& root;                     // new parts become its children
    const Ref<GameObject>& bodyprefab;
    const Ref<GameObject>& bodyprefab2;
    std::int32_t& bodypartIndex;
    std::int32_t& orderInLayerIndex;
    Vec3& scaleChange;
};

// How one kind of snake grows by a part.
struct GrowthRule {
    enum class Pick {
        SecondOnTwo,  // 2 names bodyprefab2, any other index bodyprefab; moves on once a part is made
        OneOrTwo,     // only 1 and 2 name a template, and the index moves on as it is read
    };
    Pick pick = Pick::SecondOnTwo;
    float below = 0.0f;             // how far under the tail the new part stands
    bool replicateInRoom = false;   // created through the rooms service while in a room
    bool hideEffects = true;        // the new part's particle effects start hidden
    bool lowerOrderAlways = false;  // the drawing order moves on even when no part was made
    float thickening = 0.0f;        // what the whole body thickens by per part
};

class BodyGrowth {
public:
    static constexpr float kMaxScale = 1.5f;

    // Adds one part behind the tail by `rule`, tagged `tag`, and thickens the body. The new part,
    // or none when there is no template, no tail or the copy failed.
    static Ref<GameObject> AddPart(const GrowingBody& body, const GrowthRule& rule, const std::string& tag);

    // Gives every part, the head included, the scale min(kMaxScale, head scale + step), and keeps it
    // in `scaleChange`. Nothing without a head.
    static void Thicken(const std::vector<Ref<Transform>>& parts, float step, Vec3& scaleChange);

private:
    static Ref<GameObject> PickTemplate(const GrowingBody& body, GrowthRule::Pick pick);
    static Ref<GameObject> MakePart(const GameObject& templ, const Transform& tail, const GrowthRule& rule);
};

}  // namespace sa
