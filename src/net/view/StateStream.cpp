#include "net/view/StateStream.h"

namespace sa {

void StateStream::SendNext(const RpcArg& value) {
    if (_writing) _values.push_back(value);
}

void StateStream::One(Vec3& v) { Serialize(v.x, v.y, v.z); }

// Written x, y, z, w like the wire's rotations.
void StateStream::One(Quat& q) { Serialize(q.x, q.y, q.z, q.w); }

}  // namespace sa
