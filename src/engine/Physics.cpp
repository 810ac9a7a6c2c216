#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Internal.h"
#include "engine/TriggerWorld.h"
#include "engine/World.h"

namespace sa {

namespace {

struct PhysicsState {
    detail::TriggerWorld world3D{false};
    detail::TriggerWorld world2D{true};
    float cellSize = 1.0f;
};

PhysicsState& State() {
    static PhysicsState s;
    return s;
}

constexpr int kMaxCellsPerVolume = 64;  // bigger volumes are tested against everyone directly
constexpr float kMaxCellCoord = 1.0e6f;

float MaxAbs(const Vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

int CellOf(float v, float inv) {
    return static_cast<int>(std::floor(std::clamp(v * inv, -kMaxCellCoord, kMaxCellCoord)));
}

}  // namespace

// ---- volumes --------------------------------------------------------------------------------

void Collider::Awake() { State().world3D.Add(*this, _slot); }
void Collider::OnDestroy() { State().world3D.Remove(_slot); }
void Collider2D::Awake() { State().world2D.Add(*this, _slot); }
void Collider2D::OnDestroy() { State().world2D.Remove(_slot); }

Vec3 SphereCollider::worldCenter() const { return transform().TransformPoint(center); }
float SphereCollider::worldRadius() const { return radius * MaxAbs(transform().lossyScale()); }
Bounds SphereCollider::bounds() const {
    const Vec3 c = worldCenter();
    const float r = worldRadius();
    return {c - Vec3(r), c + Vec3(r)};
}

Vec3 BoxCollider::worldCenter() const { return transform().TransformPoint(center); }
Vec3 BoxCollider::worldHalfExtents() const { return glm::abs(size * transform().lossyScale()) * 0.5f; }
Bounds BoxCollider::bounds() const {
    const glm::mat3 axes = glm::mat3_cast(transform().rotation());
    const Vec3 h = worldHalfExtents();
    const Vec3 c = worldCenter();
    Vec3 e;
    for (int k = 0; k < 3; ++k) e[k] = std::abs(axes[0][k]) * h.x + std::abs(axes[1][k]) * h.y + std::abs(axes[2][k]) * h.z;
    return {c - e, c + e};
}

Vec2 CircleCollider2D::worldCenter() const {
    const Vec3 c = transform().TransformPoint(Vec3(offset, 0.0f));
    return {c.x, c.y};
}
float CircleCollider2D::worldRadius() const {
    const Vec3 s = transform().lossyScale();
    return radius * std::max(std::abs(s.x), std::abs(s.y));
}
Bounds CircleCollider2D::bounds() const {
    const Vec2 c = worldCenter();
    const float r = worldRadius();
    return {Vec3(c.x - r, c.y - r, 0.0f), Vec3(c.x + r, c.y + r, 0.0f)};
}

void Physics::SetCellSize(float size) {
    if (size > 0.0f && std::isfinite(size)) State().cellSize = size;
}
float Physics::cellSize() { return State().cellSize; }
void Physics::RunTriggerStep() {
    State().world3D.Step(State().cellSize);
    State().world2D.Step(State().cellSize);
}
int Physics::contactCount() { return State().world3D.contactCount() + State().world2D.contactCount(); }

namespace detail {

void ResetPhysics() {
    State().world3D.Clear();
    State().world2D.Clear();
    State().cellSize = 1.0f;
}

// ---- narrow phase ---------------------------------------------------------------------------

namespace {

bool SphereSphere(const ShapeData& a, const ShapeData& b) {
    const Vec3 d = a.center - b.center;
    const float r = a.radius + b.radius;
    return glm::dot(d, d) <= r * r;
}

bool SphereBox(const ShapeData& s, const ShapeData& box) {
    const Vec3 local = glm::transpose(box.axes) * (s.center - box.center);
    const Vec3 closest = glm::clamp(local, -box.half, box.half);
    const Vec3 d = local - closest;
    return glm::dot(d, d) <= s.radius * s.radius;
}

bool BoxBox(const ShapeData& A, const ShapeData& B) {
    constexpr float kEps = 1e-6f;
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(A.axes[i], B.axes[j]);
            AbsR[i][j] = std::abs(R[i][j]) + kEps;
        }
    }
    const Vec3 d = B.center - A.center;
    const float t[3] = {glm::dot(d, A.axes[0]), glm::dot(d, A.axes[1]), glm::dot(d, A.axes[2])};
    const Vec3& a = A.half;
    const Vec3& b = B.half;
    for (int i = 0; i < 3; ++i) {
        const float rb = b[0] * AbsR[i][0] + b[1] * AbsR[i][1] + b[2] * AbsR[i][2];
        if (std::abs(t[i]) > a[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = a[0] * AbsR[0][j] + a[1] * AbsR[1][j] + a[2] * AbsR[2][j];
        const float dist = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::abs(dist) > ra + b[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a[i1] * AbsR[i2][j] + a[i2] * AbsR[i1][j];
            const float rb = b[j1] * AbsR[i][j2] + b[j2] * AbsR[i][j1];
            const float dist = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::abs(dist) > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

bool Overlaps(const ShapeData& a, const ShapeData& b) {
    using K = ShapeData::Kind;
    if (a.kind == K::Box && b.kind == K::Box) return BoxBox(a, b);
    if (a.kind == K::Box) return SphereBox(b, a);
    if (b.kind == K::Box) return SphereBox(a, b);
    return SphereSphere(a, b);  // spheres, and circles (their z is 0)
}

// ---- trigger world --------------------------------------------------------------------------

void TriggerWorld::Add(Component& collider, int& slot) {
    if (slot >= 0) return;
    slot = static_cast<int>(_colliders.size());
    _colliders.push_back({&collider, &slot});
}

void TriggerWorld::Remove(int& slot) {
    if (slot < 0 || slot >= static_cast<int>(_colliders.size())) return;
    const auto i = static_cast<std::size_t>(slot);
    _colliders[i] = _colliders.back();
    *_colliders[i].slot = slot;
    _colliders.pop_back();
    slot = -1;
}

void TriggerWorld::Clear() {
    for (auto& m : _colliders) *m.slot = -1;
    _colliders.clear();
    _contacts.clear();
}

void TriggerWorld::Gather(float cellSize) {
    const float inv = 1.0f / cellSize;
    _entries.clear();
    for (const Member& m : _colliders) {
        Component* c = m.collider;
        if (!c->isActiveAndEnabled()) continue;
        Entry e;
        e.collider = c;
        e.key = (static_cast<std::uint64_t>(c->id().slot) << 32) | c->id().generation;
        const Transform& t = c->transform();
        if (_is2D) {
            const auto* circle = static_cast<const CircleCollider2D*>(c);
            const Vec2 p = circle->worldCenter();
            e.shape.kind = ShapeData::Circle;
            e.shape.center = Vec3(p, 0.0f);
            e.shape.radius = circle->worldRadius();
            e.trigger = circle->isTrigger;
        } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(c)) {
            e.shape.kind = ShapeData::Sphere;
            e.shape.center = t.TransformPoint(sphere->center);
            e.shape.radius = sphere->radius * MaxAbs(t.lossyScale());
            e.trigger = sphere->isTrigger;
        } else {
            const auto* box = static_cast<const BoxCollider*>(c);
            e.shape.kind = ShapeData::Box;
            e.shape.axes = glm::mat3_cast(t.rotation());
            e.shape.center = t.TransformPoint(box->center);
            e.shape.half = glm::abs(box->size * t.lossyScale()) * 0.5f;
            e.trigger = box->isTrigger;
        }
        if (e.shape.kind == ShapeData::Box) {
            Vec3 ext;
            for (int k = 0; k < 3; ++k) {
                ext[k] = std::abs(e.shape.axes[0][k]) * e.shape.half.x + std::abs(e.shape.axes[1][k]) * e.shape.half.y +
                         std::abs(e.shape.axes[2][k]) * e.shape.half.z;
            }
            e.bounds = {e.shape.center - ext, e.shape.center + ext};
        } else {
            const Vec3 r(e.shape.radius, e.shape.radius, _is2D ? 0.0f : e.shape.radius);
            e.bounds = {e.shape.center - r, e.shape.center + r};
        }
        for (int k = 0; k < 3; ++k) {
            e.lo[k] = CellOf(e.bounds.min[k], inv);
            e.hi[k] = CellOf(e.bounds.max[k], inv);
        }
        _entries.push_back(e);
    }
}

void TriggerWorld::TryPair(std::uint32_t i, std::uint32_t j) {
    const Entry& a = _entries[i];
    const Entry& b = _entries[j];
    if (!a.trigger && !b.trigger) return;
    if (a.collider->gameObject().id() == b.collider->gameObject().id()) return;  // an object never touches itself
    if (!a.bounds.Intersects(b.bounds) || !Overlaps(a.shape, b.shape)) return;
    const bool aFirst = a.key < b.key;
    const Entry& lo = aFirst ? a : b;
    const Entry& hi = aFirst ? b : a;
    _next.push_back({lo.key, hi.key, lo.collider, hi.collider, lo.collider->id(), hi.collider->id()});
}

void TriggerWorld::BroadPhase() {
    _cells.clear();
    _large.clear();
    for (std::uint32_t i = 0; i < _entries.size(); ++i) {
        const Entry& e = _entries[i];
        const std::int64_t count = static_cast<std::int64_t>(e.hi[0] - e.lo[0] + 1) * (e.hi[1] - e.lo[1] + 1) *
                                   (e.hi[2] - e.lo[2] + 1);
        if (count > kMaxCellsPerVolume) {
            _large.push_back(i);
            continue;
        }
        for (int x = e.lo[0]; x <= e.hi[0]; ++x) {
            for (int y = e.lo[1]; y <= e.hi[1]; ++y) {
                for (int z = e.lo[2]; z <= e.hi[2]; ++z) {
                    const std::uint32_t h = (static_cast<std::uint32_t>(x) * 73856093u) ^
                                            (static_cast<std::uint32_t>(y) * 19349663u) ^
                                            (static_cast<std::uint32_t>(z) * 83492791u);
                    _cells.push_back({h, i, {x, y, z}});
                }
            }
        }
    }
    // Counting sort of the cell references into buckets.
    std::uint32_t buckets = 64;
    while (buckets < _cells.size() * 2) buckets <<= 1;
    const std::uint32_t mask = buckets - 1;
    _bucketStart.assign(buckets + 1, 0);
    for (auto& c : _cells) {
        c.bucket &= mask;
        ++_bucketStart[c.bucket + 1];
    }
    for (std::uint32_t b = 0; b < buckets; ++b) _bucketStart[b + 1] += _bucketStart[b];
    _sorted.resize(_cells.size());
    {
        // Reuse the counts as write cursors: start[b] advances as references land.
        for (const auto& c : _cells) _sorted[_bucketStart[c.bucket]++] = c;
        // Undo the advance: each start moved to the next bucket's start.
        for (std::uint32_t b = buckets; b > 0; --b) _bucketStart[b] = _bucketStart[b - 1];
        _bucketStart[0] = 0;
    }
    for (std::uint32_t b = 0; b < buckets; ++b) {
        const std::uint32_t begin = _bucketStart[b], end = _bucketStart[b + 1];
        for (std::uint32_t p = begin; p + 1 < end; ++p) {
            const CellRef& cp = _sorted[p];
            for (std::uint32_t q = p + 1; q < end; ++q) {
                const CellRef& cq = _sorted[q];
                if (cp.cell[0] != cq.cell[0] || cp.cell[1] != cq.cell[1] || cp.cell[2] != cq.cell[2]) continue;
                const Entry& a = _entries[cp.entry];
                const Entry& e = _entries[cq.entry];
                // Report a pair only in the first cell the two share, so it is found once.
                if (cp.cell[0] != std::max(a.lo[0], e.lo[0]) || cp.cell[1] != std::max(a.lo[1], e.lo[1]) ||
                    cp.cell[2] != std::max(a.lo[2], e.lo[2])) {
                    continue;
                }
                TryPair(cp.entry, cq.entry);
            }
        }
    }
    for (std::size_t li = 0; li < _large.size(); ++li) {
        const std::uint32_t l = _large[li];
        for (std::uint32_t i = 0; i < _entries.size(); ++i) {
            if (i == l) continue;
            const bool otherLarge = std::find(_large.begin(), _large.end(), i) != _large.end();
            if (otherLarge && i < l) continue;  // large-large pairs once
            TryPair(l, i);
        }
    }
}

void TriggerWorld::Deliver(const Contact& c, bool enter) {
    auto sendTo = [&](Component& receiver, Component& other) {
        GameObject& go = receiver.gameObject();
        const auto& comps = go.components();
        const unsigned mask = _is2D ? Component::kTrigger2D : Component::kTrigger;
        for (std::size_t i = 0; i < comps.size(); ++i) {
            Component& comp = *comps[i];
            if (ComponentAccess::destroyed(comp) || !(ComponentAccess::hooks(comp) & mask)) continue;
            if (_is2D) {
                auto& o = static_cast<Collider2D&>(other);
                if (enter) {
                    CallHook("OnTriggerEnter2D", comp, [&] { comp.OnTriggerEnter2D(o); });
                } else {
                    CallHook("OnTriggerExit2D", comp, [&] { comp.OnTriggerExit2D(o); });
                }
            } else {
                auto& o = static_cast<Collider&>(other);
                if (enter) {
                    CallHook("OnTriggerEnter", comp, [&] { comp.OnTriggerEnter(o); });
                } else {
                    CallHook("OnTriggerExit", comp, [&] { comp.OnTriggerExit(o); });
                }
            }
            if (!c.ia.Alive() || !c.ib.Alive()) return;
        }
    };
    if (!c.ia.Alive() || !c.ib.Alive()) return;
    sendTo(*c.a, *c.b);
    if (!c.ia.Alive() || !c.ib.Alive()) return;
    sendTo(*c.b, *c.a);
}

void TriggerWorld::Step(float cellSize) {
    _next.clear();
    Gather(cellSize);
    BroadPhase();
    std::sort(_next.begin(), _next.end());
    _entered.clear();
    _exited.clear();
    std::size_t i = 0, j = 0;
    while (i < _next.size() || j < _contacts.size()) {
        if (j == _contacts.size() || (i < _next.size() && _next[i] < _contacts[j])) {
            _entered.push_back(_next[i++]);
        } else if (i == _next.size() || _contacts[j] < _next[i]) {
            _exited.push_back(_contacts[j++]);
        } else {
            ++i, ++j;
        }
    }
    _contacts.swap(_next);
    for (const Contact& c : _entered) Deliver(c, true);
    for (const Contact& c : _exited) Deliver(c, false);
}

}  // namespace detail
}  // namespace sa
