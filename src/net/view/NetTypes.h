#pragma once
// The rooms value types under the names the game uses with the network: positional RPC arguments,
// players, rooms, room options and the sender of an RPC. One set, the rooms client's own.
#include "platform/rooms.h"

namespace sa {

using NetPlayer = RoomPlayer;
using NetRoom = RoomInfo;
using NetRoomOptions = RoomOptions;

namespace netview {
using Value = RpcArg;
using Values = RpcArgs;
}  // namespace netview

}  // namespace sa
