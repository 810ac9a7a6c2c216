/*
 * Gives each Object an id made of a slot and a generation in the shared table gLive. Retire raises
 * the generation, so old ids stop matching, and frees the slot for the next object.
 */
#include "platform/engine_object.h"

namespace sa {
namespace detail {

[[noreturn]] void ThrowMissing(const char* what) { throw MissingReference(what); }

}  // namespace detail

Object::Object() {
    auto& live = detail::gLive;
    if (!live.freeSlots.empty()) {
        _id.slot = live.freeSlots.back();
        live.freeSlots.pop_back();
    } else {
        _id.slot = static_cast<std::uint32_t>(live.generations.size());
        live.generations.push_back(1);
    }
    _id.generation = live.generations[_id.slot];
}

// A copy gets an id of its own.
Object::Object(const Object&) : Object() {}

Object::~Object() { Retire(); }

void Object::Retire() {
    // Makes a second call harmless, as when the destructor follows an earlier Retire.
    if (!_id.Alive()) return;
    auto& gen = detail::gLive.generations[_id.slot];
    if (++gen == 0) gen = 1;  // generation 0 never names a live object
    detail::gLive.freeSlots.push_back(_id.slot);
}

}  // namespace sa
