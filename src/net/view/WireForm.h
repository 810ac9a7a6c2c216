#pragma once
// How replicated objects with several views ride on the rooms protocol, which knows one view id per
// object: a sub-view's RPC travels on the object's id with its method written "@<index>/<method>",
// and one state tick carries every view's values as sections [view index, count, values...].
// Both directions live here; every read is bounds-checked (the input comes from other players).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/view/NetTypes.h"

namespace sa::netview {

inline constexpr int kMaxSubViews = 127;

// The method name on the wire for a call to sub-view `sub` (0: the object's own view).
std::string SubViewMethod(int sub, std::string_view method);

struct RpcAddress {
    unsigned sub = 0;
    std::string_view method;
};
// The sub-view and method of a received call; none when the address is malformed.
std::optional<RpcAddress> ParseRpcAddress(std::string_view wireMethod);

struct StreamSection {
    std::uint8_t view = 0;
    std::size_t first = 0;  // index of the first value in the tick
    std::size_t count = 0;
};
// Appends one view's values to a tick; false (nothing appended) when they are too many.
bool AppendSection(Values& tick, std::uint8_t view, const Values& values);
// The sections of a received tick; none when it is malformed.
std::optional<std::vector<StreamSection>> ParseStreamSections(const Values& tick);

}  // namespace sa::netview
