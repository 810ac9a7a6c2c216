/*
 * Keeps the object hierarchy and converts between local and world space. Only local position,
 * rotation and scale are stored; world values are computed on demand by walking up the parents,
 * and world setters convert back to local ones. SetParent ties this together: it relinks the tree,
 * carries over the scene, optionally restores the world pose and refreshes the active state.
 * AttachTo and DetachFromParent change the links on both sides and leave the checks to their
 * callers.
 */
#include "platform/engine_transform.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/World.h"
#include "platform/engine_gameobject.h"

namespace sa {

using detail::ComponentAccess;

namespace {
// One counter serves all transforms, so each stamp is larger than any given before.
std::uint64_t& StampClock() {
    static std::uint64_t clock = 0;
    return clock;
}
}  // namespace

// Marks a change to this transform's own values or parent. Children are not stamped although their
// world pose moves too, so a cached world value must be checked against the ancestors as well.
void Transform::Touch() { _stamp = ++StampClock(); }

// Copies the local pose but neither parent nor children; otherwise the copy would claim a place in
// a tree that does not list it.
Transform::Transform(const Transform& o)
    : Component(o), _localPosition(o._localPosition), _localRotation(o._localRotation), _localScale(o._localScale) {
    Touch();
}

void Transform::SetLocalPosition(const Vec3& p) {
    _localPosition = p;
    Touch();
}

void Transform::SetLocalScale(const Vec3& s) {
    _localScale = s;
    Touch();
}

Vec3 Transform::position() const { return _parent ? _parent->TransformPoint(_localPosition) : _localPosition; }

void Transform::SetPosition(const Vec3& p) {
    // Children store positions in the parent's space, so the world point goes back through every
    // ancestor first.
    _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
    Touch();
}

Quat Transform::rotation() const { return _parent ? _parent->rotation() * _localRotation : _localRotation; }

void Transform::SetRotation(const Quat& q) {
    // Normalized on the way in and again after the product, so rounding errors do not build up
    // over repeated calls.
    const Quat n = glm::normalize(q);
    _localRotation = _parent ? glm::normalize(glm::inverse(_parent->rotation()) * n) : n;
    Touch();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

// Multiplies scales axis by axis and ignores rotation, so it is exact only when no rotated part of
// the chain is scaled unevenly.
Vec3 Transform::lossyScale() const { return _parent ? _parent->lossyScale() * _localScale : _localScale; }

void Transform::SetLocalRotation(const Quat& q) {
    _localRotation = glm::normalize(q);
    Touch();
}
Vec3 Transform::localEulerAngles() const { return math::EulerAngles(_localRotation); }
void Transform::SetLocalEulerAngles(const Vec3& deg) {
    _localRotation = math::Euler(deg);
    Touch();
}
Vec3 Transform::eulerAngles() const { return math::EulerAngles(rotation()); }
void Transform::SetEulerAngles(const Vec3& deg) { SetRotation(math::Euler(deg)); }

Vec3 Transform::forward() const { return rotation() * math::Forward(); }
Vec3 Transform::up() const { return rotation() * math::Up(); }
Vec3 Transform::right() const { return rotation() * math::Right(); }

void Transform::Translate(const Vec3& delta, bool worldSpace) {
    // TransformDirection rotates without scaling, so a local move of 1 covers one world unit
    // whatever the scale.
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vec3& eulerDeg, bool worldSpace) {
    const Quat r = math::Euler(eulerDeg);
    if (worldSpace) {
        // Multiplying on the left turns about world axes; the local branch multiplies on the right
        // and turns about the object's own axes.
        SetRotation(r * rotation());
    } else {
        _localRotation = glm::normalize(_localRotation * r);
        Touch();
    }
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    const Vec3 d = worldPoint - position();
    // A target at the object's own position gives no direction, so the rotation is left alone.
    if (glm::length(d) > 1e-12f) SetRotation(math::LookRotation(d, worldUp));
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    // Scale, then rotate, then move. Without rotation, scale 2 and position x 5 take local x 1 to
    // x 7, and InverseTransformPoint undoes it as 7 - 5 = 2, then 2 / 2 = 1.
    const Vec3 inParent = _localPosition + _localRotation * (_localScale * local);
    return _parent ? _parent->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    const Vec3 inParent = _parent ? _parent->InverseTransformPoint(world) : world;
    const Vec3 unrotated = glm::inverse(_localRotation) * (inParent - _localPosition);
    // An axis scaled to zero has lost its coordinate; 0 is returned instead of infinity or NaN.
    auto safeDiv = [](float v, float s) { return s == 0.0f ? 0.0f : v / s; };
    return {safeDiv(unrotated.x, _localScale.x), safeDiv(unrotated.y, _localScale.y), safeDiv(unrotated.z, _localScale.z)};
}

Vec3 Transform::TransformDirection(const Vec3& local) const { return rotation() * local; }
Vec3 Transform::InverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

Transform& Transform::root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // IsChildOf counts a transform as its own child, so parenting to itself is refused here too.
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    GameObject& go = gameObject();
    // World values and scene are read before detaching, since both depend on the old chain of
    // parents.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    const int scene = ComponentAccess::sceneOf(root().gameObject());
    DetachFromParent();
    if (parent) {
        AttachTo(parent, parent->childCount());
    } else {
        // The object becomes a root, so its own scene field now counts. Under a new parent the
        // scene comes from that root instead.
        ComponentAccess::sceneOf(go) = scene;
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vec3 ps = _parent ? _parent->lossyScale() : Vec3(1.0f);
        auto safeDiv = [](float v, float s) { return s == 0.0f ? 0.0f : v / s; };
        // A world scale of 2 under a parent scale of 4 is stored as 0.5. Without
        // worldPositionStays the local values are kept and the object may jump.
        _localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
        Touch();
    }
    if (go.isTemplate() || ComponentAccess::pendingWake(go)) return;
    // An object without a parent depends on its own active flag alone, so a missing parent counts
    // as active.
    const bool parentActive = _parent ? _parent->gameObject().activeInHierarchy() : true;
    detail::World::Get().RefreshActive(go, parentActive);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return _children[static_cast<std::size_t>(index)];
}

// Each path segment is matched against direct children, and the first match is followed without
// going back. If the first of two children named "arm" has no "hand", "arm/hand" gives null even
// if the second has one.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty segments are skipped, so "a//b" equals "a/b"; an empty path or "/" ends at this
        // transform and gives null.
        if (name.empty()) continue;
        const Transform* next = nullptr;
        for (const Transform* c : t->_children) {
            if (c->gameObject().name() == name) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        t = next;
    }
    return t == this ? nullptr : const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    if (!_parent) return 0;
    const auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
    return static_cast<int>(it - _parent->_children.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    // Clamped after the removal, when the list is one shorter: moving A in A, B, C to index 5 uses
    // 2 and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(_parent ? _parent->childCount() : 0); }

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->_parent) {
        if (t == &other) return true;
    }
    return false;
}

void Transform::DetachChildren() {
    // Works on a copy because SetParent removes each child from _children during the loop.
    const std::vector<Transform*> children = _children;
    for (Transform* c : children) c->SetParent(nullptr, true);
}

// Expects the transform to be detached already and the parent not to be a descendant; neither is
// checked here.
void Transform::AttachTo(Transform* parent, int index) {
    _parent = parent;
    Touch();
    if (!parent) return;
    auto& siblings = parent->_children;
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

// Leaves the scene field alone, so whoever makes an object a root must set it, as SetParent does.
void Transform::DetachFromParent() {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    _parent = nullptr;
    Touch();
}

}  // namespace sa
