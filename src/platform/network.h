#pragma once
// Everything the game asks of the rooms network: the Network facade (connect, rooms, spawning,
// RPCs), NetworkView and NetworkBehaviour on replicated objects, state streams, room notices, the
// transform replication and the toolkit's player numbering and player-object spawn.
#include "net/view/Network.h"
#include "net/view/NetworkBehaviour.h"
#include "net/view/NetworkDriverCommands.h"
#include "net/view/NetworkView.h"
#include "net/view/PlayerNumbering.h"
#include "net/view/RoomCallbacks.h"
#include "net/view/SpawnOnJoin.h"
#include "net/view/StateStream.h"
#include "net/view/TransformView.h"
