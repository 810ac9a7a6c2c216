#pragma once
// One network tick of an object's state: the owner writes values in order, every other client reads
// them back in the same order. One OnSerializeView serves both directions through Serialize().
#include <cstddef>
#include <string>

#include "net/view/NetTypes.h"
#include "platform/engine_math.h"

namespace sa {

class StateStream {
public:
    // A stream the owner writes into.
    StateStream() = default;
    // A stream over received values (read in order).
    explicit StateStream(RpcArgs received) : _values(std::move(received)), _writing(false) {}

    bool IsWriting() const { return _writing; }
    bool IsReading() const { return !_writing; }

    // Writes each value on the owner; on the others reads each one in place, in the same order.
    template <class... T>
    void Serialize(T&... values) {
        (One(values), ...);
    }

    void SendNext(const RpcArg& value);
    // Takes the next value if it has type T; otherwise leaves `out` as it is and marks the stream failed.
    template <class T>
    bool ReceiveNext(T& out);

    // A read found a missing value or one of another type.
    bool Failed() const { return _failed; }
    std::size_t Count() const { return _values.size(); }
    const RpcArgs& Values() const { return _values; }
    RpcArgs Take() { return std::move(_values); }

private:
    template <class T>
    void One(T& v) {
        if (_writing) _values.emplace_back(std::in_place_type<T>, v);
        else ReceiveNext(v);
    }
    void One(Vec3& v);
    void One(Quat& q);

    RpcArgs _values;
    std::size_t _next = 0;
    bool _writing = true;
    bool _failed = false;
};

template <class T>
bool StateStream::ReceiveNext(T& out) {
    if (_writing || _next >= _values.size()) {
        _failed = true;
        return false;
    }
    const T* v = std::get_if<T>(&_values[_next]);
    if (!v) {
        _failed = true;
        return false;
    }
    out = *v;
    ++_next;
    return true;
}

}  // namespace sa
