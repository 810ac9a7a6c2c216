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

// Volumes wider than this many cells are tested against everyone directly instead of being hashed.
constexpr float kLargeInCells = 8.0f;
constexpr float kMaxCellCoord = 1.0e6f;

float MaxAbs(const Vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

// World pose of a transform in one walk up the chain (position, rotation, lossy scale).
void WorldPose(const Transform& t, Vec3& pos, Quat& rot, Vec3& scale) {
    pos = t.localPosition();
    rot = t.localRotation();
    scale = t.localScale();
    for (const Transform* p = t.parent(); p; p = p->parent()) {
        pos = p->localPosition() + p->localRotation() * (p->localScale() * pos);
        rot = p->localRotation() * rot;
        scale = p->localScale() * scale;
    }
}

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
    const auto kind = _is2D                                         ? ShapeData::Circle
                      : dynamic_cast<SphereCollider*>(&collider) ? ShapeData::Sphere
                                                                    : ShapeData::Box;
    _colliders.push_back({&collider, &slot, kind, &collider.transform(), &collider.gameObject()});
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
    _entries.clear();
    float widest = 0.0f;
    for (const Member& m : _colliders) {
        Component* c = m.collider;
        if (!c->isActiveAndEnabled()) continue;
        Entry e;
        e.collider = c;
        e.owner = m.owner;
        e.key = (static_cast<std::uint64_t>(c->id().slot) << 32) | c->id().generation;
        Vec3 pos, scale;
        Quat rot;
        WorldPose(*m.transform, pos, rot, scale);
        auto toWorld = [&](const Vec3& local) { return pos + rot * (scale * local); };
        if (m.kind == ShapeData::Circle) {
            const auto* circle = static_cast<const CircleCollider2D*>(c);
            const Vec3 p = toWorld(Vec3(circle->offset, 0.0f));
            e.shape.kind = ShapeData::Circle;
            e.shape.center = Vec3(p.x, p.y, 0.0f);
            e.shape.radius = circle->radius * std::max(std::abs(scale.x), std::abs(scale.y));
            e.trigger = circle->isTrigger;
        } else if (m.kind == ShapeData::Sphere) {
            const auto* sphere = static_cast<const SphereCollider*>(c);
            e.shape.kind = ShapeData::Sphere;
            e.shape.center = toWorld(sphere->center);
            e.shape.radius = sphere->radius * MaxAbs(scale);
            e.trigger = sphere->isTrigger;
        } else {
            const auto* box = static_cast<const BoxCollider*>(c);
            e.shape.kind = ShapeData::Box;
            e.shape.axes = glm::mat3_cast(rot);
            e.shape.center = toWorld(box->center);
            e.shape.half = glm::abs(box->size * scale) * 0.5f;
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
        const int second = _is2D ? 1 : 2;
        const float width = std::max(e.bounds.max.x - e.bounds.min.x, e.bounds.max[second] - e.bounds.min[second]);
        if (width <= cellSize * kLargeInCells) widest = std::max(widest, width);
        _entries.push_back(e);
    }
    // A cell at least as wide as every hashed volume: a pair then always sits in neighbouring cells.
    _cellSize = std::max(cellSize, widest);
}

void TriggerWorld::TryPair(std::uint32_t i, std::uint32_t j) {
    const Entry& a = _entries[i];
    const Entry& b = _entries[j];
    if (!a.trigger && !b.trigger) return;
    if (!a.bounds.Intersects(b.bounds) || !Overlaps(a.shape, b.shape)) return;
    if (a.owner == b.owner) return;  // an object never touches itself
    const bool aFirst = a.key < b.key;
    const Entry& lo = aFirst ? a : b;
    const Entry& hi = aFirst ? b : a;
    _next.push_back({lo.key, hi.key, lo.collider, hi.collider, lo.collider->id(), hi.collider->id()});
}

namespace {
std::uint32_t CellHash(int x, int y) {
    // Neighbouring cells must land far apart: mix every bit into the low ones the mask keeps.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u + static_cast<std::uint32_t>(y) * 0xd8163841u;
    h = (h ^ (h >> 16)) * 0x7feb352du;
    h = (h ^ (h >> 15)) * 0x846ca68bu;
    return h ^ (h >> 16);
}
}  // namespace

void TriggerWorld::BroadPhase() {
    // Each small volume goes into the one cell holding its centre; a pair is then found by looking
    // at its own cell and four of the eight neighbours (the other four look back at it).
    const float inv = 1.0f / _cellSize;
    const int second = _is2D ? 1 : 2;
    _large.clear();
    _hot.clear();
    for (std::uint32_t i = 0; i < _entries.size(); ++i) {
        const Entry& e = _entries[i];
        const Bounds& b = e.bounds;
        const float width = std::max(b.max.x - b.min.x, b.max[second] - b.min[second]);
        if (width > _cellSize) {
            _large.push_back(i);
            continue;
        }
        const float cx = 0.5f * (b.min.x + b.max.x), cz = 0.5f * (b.min[second] + b.max[second]);
        _hot.push_back({b.min.x, b.min[second], b.max.x, b.max[second], _is2D ? 0.0f : b.min.y, _is2D ? 0.0f : b.max.y,
                        {CellOf(cx, inv), CellOf(cz, inv)}, i, e.trigger});
    }
    // Bucket per cell: a dense grid over the occupied cells when it is small enough (neighbours sit
    // side by side in memory), else a hash of the cell.
    int lo[2] = {0, 0}, hi[2] = {-1, -1};
    for (std::size_t k = 0; k < _hot.size(); ++k) {
        for (int d = 0; d < 2; ++d) {
            lo[d] = k == 0 ? _hot[k].cell[d] : std::min(lo[d], _hot[k].cell[d]);
            hi[d] = k == 0 ? _hot[k].cell[d] : std::max(hi[d], _hot[k].cell[d]);
        }
    }
    // One spare row and column on each side so every neighbour lookup stays inside the grid.
    const std::int64_t width = static_cast<std::int64_t>(hi[0]) - lo[0] + 3;
    const std::int64_t height = static_cast<std::int64_t>(hi[1]) - lo[1] + 3;
    const bool dense = width * height <= std::max<std::int64_t>(4096, 8 * static_cast<std::int64_t>(_hot.size()));
    std::uint32_t buckets = 64;
    if (dense) {
        buckets = static_cast<std::uint32_t>(width * height);
    } else {
        while (buckets < _hot.size() * 2) buckets <<= 1;
    }
    const std::uint32_t mask = buckets - 1;
    auto bucketOf = [&](int x, int y) -> std::uint32_t {
        if (dense) return static_cast<std::uint32_t>((x - lo[0] + 1) * height + (y - lo[1] + 1));
        return CellHash(x, y) & mask;
    };
    _bucketStart.assign(buckets + 1, 0);
    _bucketOf.resize(_hot.size());
    for (std::size_t k = 0; k < _hot.size(); ++k) {
        _bucketOf[k] = bucketOf(_hot[k].cell[0], _hot[k].cell[1]);
        ++_bucketStart[_bucketOf[k] + 1];
    }
    for (std::uint32_t b = 0; b < buckets; ++b) _bucketStart[b + 1] += _bucketStart[b];
    std::vector<Hot>& sorted = _sortedHot;
    sorted.resize(_hot.size());
    for (std::size_t k = 0; k < _hot.size(); ++k) sorted[_bucketStart[_bucketOf[k]]++] = _hot[k];
    for (std::uint32_t b = buckets; b > 0; --b) _bucketStart[b] = _bucketStart[b - 1];
    _bucketStart[0] = 0;

    static constexpr int kOffsets[5][2] = {{0, 0}, {1, -1}, {1, 0}, {1, 1}, {0, 1}};
    for (std::uint32_t p = 0; p < sorted.size(); ++p) {
        const Hot& a = sorted[p];
        for (const auto& off : kOffsets) {
            const int x = a.cell[0] + off[0], y = a.cell[1] + off[1];
            const std::uint32_t b = bucketOf(x, y);
            std::uint32_t q = _bucketStart[b];
            const std::uint32_t end = _bucketStart[b + 1];
            if (off[0] == 0 && off[1] == 0) q = p + 1;  // own cell: only those after it
            for (; q < end; ++q) {
                const Hot& o = sorted[q];
                if (o.cell[0] != x || o.cell[1] != y || !(a.trigger || o.trigger)) continue;
                if (a.minX > o.maxX || o.minX > a.maxX || a.minZ > o.maxZ || o.minZ > a.maxZ || a.minY > o.maxY ||
                    o.minY > a.maxY) {
                    continue;
                }
                TryPair(a.entry, o.entry);
            }
        }
    }
    for (std::size_t li = 0; li < _large.size(); ++li) {
        const std::uint32_t l = _large[li];
        for (std::uint32_t i = 0; i < _entries.size(); ++i) {
            if (i == l) continue;
            const bool otherLarge = std::binary_search(_large.begin(), _large.end(), i);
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
