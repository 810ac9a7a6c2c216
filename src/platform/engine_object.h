#pragma once
// Identity of everything that lives in a scene, and Ref<T>: the checked handle the game keeps instead
// of a pointer. A Ref to a destroyed object or component counts as none (false, == nullptr).
#include <cstdint>
#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace sa {

class Object;

// Thrown when a dead or empty Ref is dereferenced; the frame loop catches it at the component boundary.
class MissingReference : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace detail {

// One generation counter per slot; an id is live while its generation matches the slot's.
struct LiveTable {
    std::vector<std::uint32_t> generations{0};  // slot 0 is never used
    std::vector<std::uint32_t> freeSlots;
};
inline LiveTable gLive;

struct ObjectId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    bool Alive() const { return slot != 0 && gLive.generations[slot] == generation; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// While an object is being cloned, copied Refs that point into the original are redirected to the copy.
struct CloneContext;
struct ComponentAccess;
inline CloneContext* gCloneContext = nullptr;
using RefPatch = void (*)(void* ref, Object* target);
// Returns the copy of `target` if already made; else records `patch` to run once it is, and returns
// `target` unchanged (the patch overwrites it before anything can see it).
Object* RemapForClone(Object* target, void* ref, RefPatch patch);

[[noreturn]] void ThrowMissing(const char* what);

}  // namespace detail

// Base of GameObject and Component: a slot in the live table. Copies get a fresh identity.
class Object {
public:
    virtual ~Object();
    Object& operator=(const Object&) { return *this; }
    detail::ObjectId id() const { return _id; }

protected:
    Object();
    Object(const Object&);

private:
    friend struct detail::ComponentAccess;
    void Retire();  // marks every Ref to this object dead; called once, just before it is freed
    detail::ObjectId _id;
};

// A checked handle: holds the pointer and the generation it was taken at.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : _ptr(p), _id(p ? static_cast<const Object*>(p)->id() : detail::ObjectId{}) {}
    Ref(T& p) : Ref(&p) {}
    Ref(const Ref& o) { Assign(o._ptr, o._id); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) {
        Assign(o.Raw(), o.RawId());
    }
    Ref& operator=(const Ref& o) {
        if (this != &o) Assign(o._ptr, o._id);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // The object, or nullptr once it is destroyed.
    T* get() const { return _id.Alive() ? _ptr : nullptr; }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return _id.Alive(); }
    void reset() { _ptr = nullptr, _id = {}; }

    // Checked downcast/crosscast; none when the object is not a U.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    friend bool operator==(const Ref& r, std::nullptr_t) { return !r; }
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) {
        return static_cast<const void*>(a.get()) == static_cast<const void*>(b.get());
    }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

    // For the engine: the stored pointer and id, even when dead.
    T* Raw() const { return _ptr; }
    detail::ObjectId RawId() const { return _id; }

private:
    T* Checked() const {
        if (!_id.Alive()) detail::ThrowMissing(_ptr ? "the object behind this reference was destroyed" : "empty reference");
        return _ptr;
    }
    void Assign(T* p, detail::ObjectId id) {
        _ptr = p, _id = id;
        if (detail::gCloneContext && p) [[unlikely]] {
            Object* target = detail::RemapForClone(static_cast<Object*>(p), this, &Patch);
            _ptr = static_cast<T*>(target), _id = target->id();
        }
    }
    static void Patch(void* ref, Object* target) {
        auto* self = static_cast<Ref*>(ref);
        self->_ptr = static_cast<T*>(target), self->_id = target->id();
    }

    T* _ptr = nullptr;
    detail::ObjectId _id;
};

}  // namespace sa
