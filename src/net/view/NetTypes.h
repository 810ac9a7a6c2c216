#pragma once
// The value types the game uses with the rooms network: positional RPC arguments, players, rooms and
// the sender of an RPC. They live in sa::netview and are named into sa here.
#include <cstdint>
#include <string>

#include "net/view/NetLink.h"

namespace sa {

namespace netview {
// Who sent an RPC, for handlers that check the sender.
struct RpcInfo {
    Player Sender;
    std::uint32_t viewId = 0;
};
}  // namespace netview

using RpcArg = netview::Value;
using RpcArgs = netview::Values;
using netview::RpcInfo;
using netview::RpcTarget;
using NetPlayer = netview::Player;
using NetRoom = netview::Room;
using NetRoomOptions = netview::RoomOptions;

}  // namespace sa
