#pragma once
// One positional argument of an RPC, a state-stream value or an instantiation datum: the five kinds
// the game sends (bool, byte, 32-bit int, 32-bit float, string).
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace sa {

using WireValue = std::variant<bool, uint8_t, int32_t, float, std::string>;
using WireValues = std::vector<WireValue>;

}  // namespace sa
