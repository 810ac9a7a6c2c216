#pragma once
// Trigger volumes. Contacts are found in the fixed step with a spatial hash (cost grows with nearby
// pairs). When two volumes start to overlap and at least one is a trigger, every component on each of
// the two objects gets OnTriggerEnter with the other volume (one event per contact start); when they
// stop overlapping, OnTriggerExit. Volumes on inactive objects or disabled volumes take no part.
// A pair whose objects both lack a component receiving that kind of event (3D or 2D) is never
// tested: nothing would hear it, and a pile of such volumes (food dropped on one spot) would cost a
// test of every one against every other. A receiver attached to an object already in contact hears
// that contact's exit, never its enter.
// 3D volumes (spheres, boxes) meet only 3D volumes; 2D circles live on the X-Y plane (the plane of
// 2D sprites and UI) and meet only 2D circles.
#include "platform/engine_gameobject.h"
#include "platform/engine_math.h"

namespace sa {

struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    bool Intersects(const Bounds& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
};

// Base of the 3D volumes.
class Collider : public Component {
public:
    bool isTrigger = false;
    // World-space box around the volume.
    virtual Bounds bounds() const = 0;
    void Awake() final;
    void OnDestroy() final;

protected:
    Collider() = default;
    Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger) {}

private:
    int _slot = -1;  // place in the trigger world while awake
};

// A sphere around `center` (local); the radius scales with the largest axis of the lossy scale.
class SphereCollider final : public Collider {
public:
    Vec3 center{0.0f};
    float radius = 0.5f;
    Bounds bounds() const override;
    Vec3 worldCenter() const;
    float worldRadius() const;
};

// An oriented box of `size` around `center` (both local, scaled by the lossy scale).
class BoxCollider final : public Collider {
public:
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    Bounds bounds() const override;
    Vec3 worldCenter() const;
    Vec3 worldHalfExtents() const;
};

// Base of the 2D volumes (X-Y plane).
class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vec2 offset{0.0f};
    virtual Bounds bounds() const = 0;
    void Awake() final;
    void OnDestroy() final;

protected:
    Collider2D() = default;
    Collider2D(const Collider2D& o) : Component(o), isTrigger(o.isTrigger), offset(o.offset) {}

private:
    int _slot = -1;
};

class CircleCollider2D final : public Collider2D {
public:
    float radius = 0.5f;
    Bounds bounds() const override;
    Vec2 worldCenter() const;
    float worldRadius() const;
};

class Physics {
public:
    // Edge of one spatial-hash cell in world units (default 1). About the size of a typical volume.
    static void SetCellSize(float size);
    static float cellSize();
    // Finds contacts now and delivers their events (the fixed step calls this; tests may too).
    static void RunTriggerStep();
    // Pairs in contact after the last step whose events someone receives (3D and 2D).
    static int contactCount();
};

}  // namespace sa
