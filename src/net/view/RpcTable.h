#pragma once
// A class's RPC handlers by name. Each entry unpacks the positional arguments (bool, byte, 32-bit
// int, float, string) into the handler's parameters and refuses a call whose arguments do not match:
//
//   const RpcTable& Rpcs() const override {
//       static const RpcTable table{RpcMethod("OnEatFood", &PlayerControl::OnEatFood),
//                                   RpcMethod("Die", &PlayerControl::Die)};
//       return table;
//   }
//
// A handler may take `const RpcInfo&` first to see who sent the call.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "net/view/NetTypes.h"

namespace sa {

class NetworkBehaviour;

struct RpcEntry {
    std::string name;
    // False when the arguments do not fit the handler (it is then not called).
    std::function<bool(NetworkBehaviour& self, const RpcArgs& args, const RpcInfo& info)> invoke;
};
using RpcTable = std::vector<RpcEntry>;

namespace netview {

template <class P>
using ArgType = std::remove_cvref_t<P>;

template <class... P>
constexpr bool kRpcParams = (... && (std::is_same_v<ArgType<P>, bool> || std::is_same_v<ArgType<P>, std::uint8_t> ||
                                     std::is_same_v<ArgType<P>, std::int32_t> || std::is_same_v<ArgType<P>, float> ||
                                     std::is_same_v<ArgType<P>, std::string>));

template <class... P, std::size_t... I>
bool ArgsFit(const RpcArgs& args, std::index_sequence<I...>) {
    return args.size() == sizeof...(P) && (... && std::holds_alternative<ArgType<P>>(args[I]));
}

}  // namespace netview

// A handler that sees the sender: void T::Fn(const RpcInfo&, P...).
template <class T, class... P>
    requires netview::kRpcParams<P...>
RpcEntry RpcMethod(std::string name, void (T::*fn)(const RpcInfo&, P...)) {
    return {std::move(name), [fn](NetworkBehaviour& self, const RpcArgs& args, const RpcInfo& info) {
                return [&]<std::size_t... I>(std::index_sequence<I...> seq) {
                    if (!netview::ArgsFit<P...>(args, seq)) return false;
                    (static_cast<T&>(self).*fn)(info, std::get<netview::ArgType<P>>(args[I])...);
                    return true;
                }(std::index_sequence_for<P...>{});
            }};
}

// A handler without the sender: void T::Fn(P...).
template <class T, class... P>
    requires netview::kRpcParams<P...>
RpcEntry RpcMethod(std::string name, void (T::*fn)(P...)) {
    return {std::move(name), [fn](NetworkBehaviour& self, const RpcArgs& args, const RpcInfo&) {
                return [&]<std::size_t... I>(std::index_sequence<I...> seq) {
                    if (!netview::ArgsFit<P...>(args, seq)) return false;
                    (static_cast<T&>(self).*fn)(std::get<netview::ArgType<P>>(args[I])...);
                    return true;
                }(std::index_sequence_for<P...>{});
            }};
}

}  // namespace sa
