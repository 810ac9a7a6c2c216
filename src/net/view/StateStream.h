#pragma once
// One network tick of an object's state: the owner writes values in order, every other client reads
// them back in the same order. One OnSerializeView serves both directions through Serialize().
#include <cstddef>
#include <string>
#include <type_traits>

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

    // Writes each value on the owner; on the others reads each one in place, in the same order. A
    // read takes all of the values or, when one is missing or of another kind, none of them and marks
    // the stream failed; a failed stream reads nothing more, so a sender's wrong kinds never reach
    // the reader's state.
    template <class... T>
    void Serialize(T&... values) {
        if (!_writing) {
            std::size_t at = _next;
            if (_failed || !(... && Matches<T>(at))) {
                _failed = true;
                return;
            }
        }
        (One(values), ...);
    }

    void SendNext(const RpcArg& value);
    // Takes the next value if it has type T (and the stream has not failed); otherwise leaves `out` as
    // it is and marks the stream failed.
    template <class T>
    bool ReceiveNext(T& out);

    // A read found a missing value or one of another type.
    bool Failed() const { return _failed; }
    std::size_t Count() const { return _values.size(); }
    const RpcArgs& Values() const { return _values; }
    RpcArgs Take() { return std::move(_values); }

private:
    // The values from `at` have the kinds a T is written as; `at` moves past them.
    template <class T>
    bool Matches(std::size_t& at) const {
        if constexpr (std::is_same_v<T, Vec3>) {
            return Matches<float>(at) && Matches<float>(at) && Matches<float>(at);
        } else if constexpr (std::is_same_v<T, Quat>) {
            return Matches<float>(at) && Matches<float>(at) && Matches<float>(at) && Matches<float>(at);
        } else {
            if (at >= _values.size() || !std::holds_alternative<T>(_values[at])) return false;
            ++at;
            return true;
        }
    }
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
    if (_writing || _failed || _next >= _values.size()) {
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
