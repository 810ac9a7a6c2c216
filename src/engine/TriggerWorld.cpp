#include "engine/TriggerWorld.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/World.h"

namespace sa::detail {

namespace {

// Volumes wider than this many cells are tested against everyone directly instead of being gridded.
constexpr float kLargeInCells = 8.0f;
constexpr float kMaxCellCoord = 1.0e6f;
constexpr std::size_t kPrefetchAhead = 8;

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

std::uint64_t ChainStamp(const Transform& t) {
    std::uint64_t s = ComponentAccess::stamp(t);
    for (const Transform* p = t.parent(); p; p = p->parent()) s = std::max(s, ComponentAccess::stamp(*p));
    return s;
}

int CellOf(float v, float inv) {
    // floor by hand: without SSE4.1 std::floor is a library call, and this runs for every volume.
    const float c = std::clamp(v * inv, -kMaxCellCoord, kMaxCellCoord);
    const int t = static_cast<int>(c);
    return t - (c < static_cast<float>(t) ? 1 : 0);
}

// Stable LSD radix sort by key, one byte per pass, only as many passes as the largest key needs.
template <class T>
void SortByKey(std::vector<T>& items, std::vector<T>& spare, std::uint64_t maxKey) {
    spare.resize(items.size());
    for (int shift = 0; shift < 64 && (maxKey >> shift) != 0; shift += 8) {
        std::uint32_t start[257] = {};
        for (const auto& it : items) ++start[((it.key >> shift) & 0xffu) + 1];
        for (int d = 0; d < 256; ++d) start[d + 1] += start[d];
        for (const auto& it : items) spare[start[(it.key >> shift) & 0xffu]++] = it;
        items.swap(spare);
    }
}

}  // namespace

void TriggerWorld::Add(Component& collider, int& slot) {
    if (slot >= 0) return;
    slot = static_cast<int>(_volumes.size());
    const auto kind = _is2D                                         ? ShapeData::Circle
                      : dynamic_cast<SphereCollider*>(&collider) ? ShapeData::Sphere
                                                                    : ShapeData::Box;
    const ObjectId id = collider.id();
    _volumes.push_back({&collider, &slot, &collider.transform(), kind});
    const unsigned mask = _is2D ? Component::kTrigger2D : Component::kTrigger;
    for (const auto& c : collider.gameObject().components()) {
        if (ComponentAccess::hooks(*c) & mask) _volumes.back().receiver = true;
    }
    _ids.push_back({(static_cast<std::uint64_t>(id.slot) << 32) | id.generation, &collider.gameObject(), kind != ShapeData::Box});
    _shapes.emplace_back();
    _balls.emplace_back();
    _hotOf.emplace_back();
}

void TriggerWorld::Remove(int& slot) {
    if (slot < 0 || slot >= static_cast<int>(_volumes.size())) return;
    const auto i = static_cast<std::size_t>(slot);
    _volumes[i] = _volumes.back();
    _ids[i] = _ids.back();
    _shapes[i] = _shapes.back();
    _balls[i] = _balls.back();
    _hotOf[i] = _hotOf.back();
    *_volumes[i].slot = slot;
    _volumes.pop_back();
    _ids.pop_back();
    _shapes.pop_back();
    _balls.pop_back();
    _hotOf.pop_back();
    slot = -1;
}

void TriggerWorld::AddReceiver(const GameObject& owner) {
    for (std::uint32_t i = 0; i < _volumes.size(); ++i) {
        Volume& v = _volumes[i];
        if (_ids[i].owner != &owner || v.receiver) continue;
        v.receiver = true;
        v.receiverFrom = _step + 1;
        if (TookPartLastStep(i)) KeepUnheardContacts(i);
    }
}

void TriggerWorld::KeepUnheardContacts(std::uint32_t i) {
    // The last step's contacts of a volume nobody heard were never recorded. Recorded now, as of that
    // step (the cached shapes are still its), they end with an exit and never start with an enter,
    // as if they had been heard all along.
    for (std::uint32_t j = 0; j < _volumes.size(); ++j) {
        const Volume& w = _volumes[j];
        if (j == i || !TookPartLastStep(j)) continue;
        if (w.receiver && w.receiverFrom <= _step) continue;  // heard then: recorded if touching
        if (!_volumes[i].trigger && !w.trigger) continue;
        if (Touching(i, j)) Record(i, j, _step);
    }
}

void TriggerWorld::Clear() {
    for (auto& v : _volumes) *v.slot = -1;
    _volumes.clear();
    _ids.clear();
    _shapes.clear();
    _balls.clear();
    _hotOf.clear();
    _contacts.Clear();
}

void TriggerWorld::Reshape(std::uint32_t i, const Vec3& a, const Vec3& b, float r) {
    const Volume& v = _volumes[i];
    ShapeData& d = _shapes[i];
    Vec3 pos, scale;
    Quat rot;
    WorldPose(*v.transform, pos, rot, scale);
    const bool offset = a != Vec3(0.0f);
    const Vec3 center = offset ? pos + rot * (scale * a) : pos;
    d.kind = v.kind;
    Vec3 ext;
    if (v.kind == ShapeData::Circle) {
        d.center = Vec3(center.x, center.y, 0.0f);
        d.radius = r * std::max(std::abs(scale.x), std::abs(scale.y));
        ext = Vec3(d.radius, d.radius, 0.0f);
    } else if (v.kind == ShapeData::Sphere) {
        d.center = center;
        d.radius = r * MaxAbs(scale);
        ext = Vec3(d.radius);
    } else {
        d.center = center;
        d.axes = glm::mat3_cast(rot);
        d.half = glm::abs(b * scale) * 0.5f;
        for (int k = 0; k < 3; ++k) {
            ext[k] = std::abs(d.axes[0][k]) * d.half.x + std::abs(d.axes[1][k]) * d.half.y + std::abs(d.axes[2][k]) * d.half.z;
        }
    }
    _balls[i] = {d.center, d.radius};
    const Vec3 lo = d.center - ext, hi = d.center + ext;
    _hotOf[i].box = _is2D ? Box{lo.x, hi.x, lo.y, hi.y, 0.0f, 0.0f} : Box{lo.x, hi.x, lo.z, hi.z, lo.y, hi.y};
}

void TriggerWorld::Refresh(float cellSize) {
    _active.clear();
    float widest = 0.0f;
    const std::size_t n = _volumes.size();
    for (std::uint32_t i = 0; i < n; ++i) {
        // The volumes' objects lie all over the heap: ask for a later one's lines while this one is read.
        if (i + kPrefetchAhead < n) {
            const Volume& ahead = _volumes[i + kPrefetchAhead];
            __builtin_prefetch(ahead.collider);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead.collider) + 64);
            __builtin_prefetch(ahead.transform);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead.transform) + 64);
        }
        Volume& v = _volumes[i];
        Component* c = v.collider;
        if (!ComponentAccess::enabledCalled(*c) || ComponentAccess::destroyed(*c)) continue;  // not active and enabled
        Vec3 a(0.0f), b(0.0f);
        float r = 0.0f;
        if (v.kind == ShapeData::Circle) {
            const auto* circle = static_cast<const CircleCollider2D*>(c);
            a = Vec3(circle->offset, 0.0f), r = circle->radius, v.trigger = circle->isTrigger;
        } else if (v.kind == ShapeData::Sphere) {
            const auto* sphere = static_cast<const SphereCollider*>(c);
            a = sphere->center, r = sphere->radius, v.trigger = sphere->isTrigger;
        } else {
            const auto* box = static_cast<const BoxCollider*>(c);
            a = box->center, b = box->size, v.trigger = box->isTrigger;
        }
        // Fields are public and transforms stamp every change: recompute only what moved or changed.
        const std::uint64_t stamp = ChainStamp(*v.transform);
        if (!v.cached || stamp != v.stamp || a != v.inA || b != v.inB || r != v.inR) {
            Reshape(i, a, b, r);
            v.cached = true, v.stamp = stamp, v.inA = a, v.inB = b, v.inR = r;
        }
        _hotOf[i].volume = i;
        _hotOf[i].trigger = v.trigger ? 1u : 0u;
        _hotOf[i].receiver = v.receiver ? 1u : 0u;
        v.lastStep = _step;
        const float width = _hotOf[i].box.width();
        if (width <= cellSize * kLargeInCells) widest = std::max(widest, width);
        _active.push_back(i);
    }
    // A cell at least as wide as every gridded volume: a pair then always sits in neighbouring cells.
    _cellSize = std::max(cellSize, widest);
}

void TriggerWorld::SortByCell() {
    // Each small volume goes into the one cell holding its centre. Keys run column by column
    // (x major, z minor) with a spare cell at both ends of a column and a spare column at both ends,
    // so the three cells z - 1 .. z + 1 of any neighbouring column form one key range.
    // The loops below run over every volume each step: plain pointers and locals keep them tight.
    const float inv = 1.0f / _cellSize;
    const float cell = _cellSize;
    _large.clear();
    _isLarge.assign(_volumes.size(), 0);
    _keyed.resize(_active.size());
    Keyed* keyed = _keyed.data();
    const Hot* hotOf = _hotOf.data();
    std::size_t n = 0;
    int loX = 0, hiX = 0, loZ = 0, hiZ = 0;
    for (const std::uint32_t i : _active) {
        const Box& b = hotOf[i].box;
        if (b.width() > cell) {
            _large.push_back(i);
            _isLarge[i] = 1;
            continue;
        }
        const float cx = 0.5f * (b.minX + b.maxX), cz = 0.5f * (b.minZ + b.maxZ);
        if (!std::isfinite(cx) || !std::isfinite(cz)) continue;  // such a volume cannot overlap anything
        const int x = CellOf(cx, inv), z = CellOf(cz, inv);
        if (n == 0) loX = hiX = x, loZ = hiZ = z;
        loX = std::min(loX, x), hiX = std::max(hiX, x);
        loZ = std::min(loZ, z), hiZ = std::max(hiZ, z);
        // The cell rides in the key until the extent is known (both fit in 32 bits).
        keyed[n++] = {(static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z), i};
    }
    _keyed.resize(n);
    const std::int64_t columns = static_cast<std::int64_t>(hiX) - loX + 1;
    const std::int64_t stride = static_cast<std::int64_t>(hiZ) - loZ + 3;
    _columnStride = static_cast<std::uint64_t>(stride);
    std::uint64_t maxKey = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint64_t packed = keyed[k].key;
        const auto x = static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32));
        const auto z = static_cast<std::int32_t>(static_cast<std::uint32_t>(packed));
        const auto dx = static_cast<std::uint64_t>(static_cast<std::int64_t>(x) - loX + 1);
        const auto dz = static_cast<std::uint64_t>(static_cast<std::int64_t>(z) - loZ + 1);
        keyed[k].key = dx * static_cast<std::uint64_t>(stride) + dz;
        maxKey = std::max(maxKey, keyed[k].key);
    }
    _keys.resize(n);
    _hot.resize(n);
    std::uint64_t* keys = _keys.data();
    Hot* hot = _hot.data();
    // A grid not much larger than the crowd gets a start index per cell (one counting pass, and the
    // search reads cell ranges directly); a sparse one is radix-sorted and searched by key.
    const std::int64_t gridKeys = (columns + 2) * stride + 1;
    _dense = gridKeys <= std::max<std::int64_t>(4096, 4 * static_cast<std::int64_t>(n));
    if (_dense) {
        // Counted two places up and placed through the slot one up: once every volume is placed,
        // slot c holds the first place of cell c, with no pass to shift the starts back.
        _cellStart.assign(static_cast<std::size_t>(gridKeys) + 1, 0);
        std::uint32_t* start = _cellStart.data();
        for (std::size_t k = 0; k < n; ++k) ++start[keyed[k].key + 2];
        for (std::size_t c = 1; c < _cellStart.size(); ++c) start[c] += start[c - 1];
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint32_t at = start[keyed[k].key + 1]++;
            keys[at] = keyed[k].key;
            hot[at] = hotOf[keyed[k].volume];
        }
    } else {
        SortByKey(_keyed, _keyedSpare, maxKey);
        keyed = _keyed.data();
        for (std::size_t k = 0; k < n; ++k) {
            keys[k] = keyed[k].key;
            hot[k] = hotOf[keyed[k].volume];
        }
    }
    _triggersAt.resize(n);
    _receiversAt.resize(n);
    std::uint32_t* triggers = _triggersAt.data();
    std::uint32_t* receivers = _receiversAt.data();
    std::size_t t = 0, r = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        triggers[t] = k;  // branch-free: which volumes are triggers is unpredictable
        t += hot[k].trigger;
        receivers[r] = k;
        r += hot[k].receiver;
    }
    _triggersAt.resize(t);
    _receiversAt.resize(r);
}

void TriggerWorld::Seek(Range& r, std::uint64_t lo, std::uint64_t hi) const {
    if (_dense) {
        r.begin = _cellStart[lo];
        r.end = _cellStart[hi + 1];
        return;
    }
    const std::size_t n = _keys.size();
    while (r.begin < n && _keys[r.begin] < lo) ++r.begin;
    r.end = std::max(r.end, r.begin);
    while (r.end < n && _keys[r.end] <= hi) ++r.end;
}

void TriggerWorld::SearchHalfNeighbourhoods() {
    // Every volume looks at the rest of its own cell, the cell at z + 1 and the cells at z - 1 .. z + 1
    // of the next column; the other half of its neighbours look back at it.
    const std::size_t n = _hot.size();
    const std::uint64_t stride = _columnStride;
    Range own, next;
    for (std::size_t p = 0; p < n; ++p) {
        const std::uint64_t key = _keys[p];
        Seek(own, key, key + 1);
        Seek(next, key + stride - 1, key + stride + 1);
        const Hot a = _hot[p];
        std::size_t found = 0;
        auto scan = [&](std::size_t from, std::size_t to) {
            for (std::size_t q = from; q < to; ++q) {
                const Hot& o = _hot[q];
                // Branch-free: most candidates fail and which ones do is unpredictable.
                const bool hit = a.Reports(o) & a.box.Meets(o.box);
                _candidates[found] = static_cast<std::uint32_t>(q);
                found += hit ? 1 : 0;
            }
        };
        scan(p + 1, own.end);
        scan(next.begin, next.end);
        for (std::size_t k = 0; k < found; ++k) TryPair(a.volume, _hot[_candidates[k]].volume);
    }
}

template <bool kByReceivers>
void TriggerWorld::SearchAround() {
    // Every reported pair holds a trigger and a heard volume: with few of either it is cheaper that
    // each of them looks at all nine cells around it. A pair of two of them is taken by the one
    // placed first.
    const std::uint64_t stride = _columnStride;
    Range left, mid, right;
    for (const std::uint32_t p : kByReceivers ? _receiversAt : _triggersAt) {
        const std::uint64_t key = _keys[p];
        Seek(left, key - stride - 1, key - stride + 1);
        Seek(mid, key - 1, key + 1);
        Seek(right, key + stride - 1, key + stride + 1);
        const Hot a = _hot[p];
        // The anchor brings one half of what a report needs; the other half may be either's.
        const unsigned brings = kByReceivers ? a.trigger : a.receiver;
        std::size_t found = 0;
        auto scan = [&](std::size_t from, std::size_t to) {
            for (std::size_t q = from; q < to; ++q) {
                const Hot& o = _hot[q];
                const unsigned alsoAnchor = kByReceivers ? o.receiver : o.trigger;
                const unsigned completes = brings | (kByReceivers ? o.trigger : o.receiver);
                const bool hit = ((alsoAnchor == 0) | (q > p)) & (completes != 0) & a.box.Meets(o.box);
                _candidates[found] = static_cast<std::uint32_t>(q);
                found += hit ? 1 : 0;
            }
        };
        scan(left.begin, left.end);
        scan(mid.begin, mid.end);
        scan(right.begin, right.end);
        for (std::size_t k = 0; k < found; ++k) TryPair(a.volume, _hot[_candidates[k]].volume);
    }
}

void TriggerWorld::SearchLarge() {
    for (const std::uint32_t l : _large) {
        const Box& lb = _hotOf[l].box;
        for (const std::uint32_t i : _active) {
            if (i == l || (_isLarge[i] && i < l)) continue;  // large-large pairs once
            if (!_hotOf[l].Reports(_hotOf[i])) continue;
            if (!lb.Meets(_hotOf[i].box)) continue;
            TryPair(l, i);
        }
    }
}

bool TriggerWorld::Touching(std::uint32_t i, std::uint32_t j) const {
    const Ident& a = _ids[i];
    const Ident& b = _ids[j];
    if (a.owner == b.owner) return false;  // an object never touches itself
    if (a.round && b.round) {
        const Vec3 d = _balls[i].center - _balls[j].center;
        const float r = _balls[i].radius + _balls[j].radius;
        return glm::dot(d, d) <= r * r;
    }
    return Overlaps(_shapes[i], _shapes[j]);
}

Contact* TriggerWorld::Record(std::uint32_t i, std::uint32_t j, std::uint32_t step) {
    const Ident& a = _ids[i];
    const Ident& b = _ids[j];
    const bool aFirst = a.key < b.key;
    const std::uint64_t lo = aFirst ? a.key : b.key, hi = aFirst ? b.key : a.key;
    Contact* fresh = _contacts.Mark(lo, hi, step);
    if (!fresh) return nullptr;
    auto idOf = [](std::uint64_t key) { return ObjectId{static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key)}; };
    Component* ca = _volumes[i].collider;
    Component* cb = _volumes[j].collider;
    *fresh = {lo, hi, aFirst ? ca : cb, aFirst ? cb : ca, idOf(lo), idOf(hi)};
    return fresh;
}

void TriggerWorld::TryPair(std::uint32_t i, std::uint32_t j) {
    if (!Touching(i, j)) return;
    if (const Contact* fresh = Record(i, j, _step)) _entered.push_back(*fresh);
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
    ++_step;
    _entered.clear();
    _exited.clear();
    Refresh(cellSize);
    SortByCell();
    _candidates.resize(_hot.size());
    // The searches find the same pairs; pick the one that reads fewer cells.
    const bool byReceivers = _receiversAt.size() < _triggersAt.size();
    const std::size_t anchors = byReceivers ? _receiversAt.size() : _triggersAt.size();
    if (anchors * 9 < _hot.size() * 5) {
        if (byReceivers) {
            SearchAround<true>();
        } else {
            SearchAround<false>();
        }
    } else {
        SearchHalfNeighbourhoods();
    }
    SearchLarge();
    _contacts.TakeEnded(_step, _exited);
    // Only the changes are sorted: events go out in key order whatever the search order was.
    std::sort(_entered.begin(), _entered.end());
    std::sort(_exited.begin(), _exited.end());
    for (const Contact& c : _entered) Deliver(c, true);
    for (const Contact& c : _exited) Deliver(c, false);
}

}  // namespace sa::detail
