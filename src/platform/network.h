#pragma once
// Everything the game asks of the rooms network: the Network facade (connect, rooms, spawning,
// RPCs), NetworkView and NetworkBehaviour on replicated objects, state streams, room notices, the
// transform replication, the toolkit's player numbering and player-object spawn, and driver commands.
//
//   // A template: its first NetworkView is the object's identity; observed components stream.
//   Templates::Register("Player", [](GameObject& root) {
//       auto& view = root.AddComponent<NetworkView>();
//       view.Observe(root.AddComponent<PlayerControl>());
//       view.Observe(GameObject::Create("Sync", root.transform()).AddComponent<TransformView>());
//   });
//
//   // A component: handlers named like the RPC, one OnSerializeView both ways, room notices.
//   class PlayerControl : public NetworkBehaviour {
//       void Die(const RpcInfo& info);                       // info.Sender: who called
//       void OnEatFood(const RpcInfo& info, int32_t ownerId, int32_t viewId);
//       const RpcTable& Rpcs() const override {
//           static const RpcTable t{RpcMethod("Die", &PlayerControl::Die),
//                                   RpcMethod("OnEatFood", &PlayerControl::OnEatFood)};
//           return t;
//       }
//       void OnSerializeView(StateStream& s) override { s.Serialize(IsDead, IsBoosting, Speed); }
//       void OnPlayerEnteredRoom(const NetPlayer& p) override;
//   };
//
//   Network::Configure(settings);  Network::SetGameVersion("1.2");  Network::ConnectUsingSettings();
//   Network::JoinRandomOrCreateRoom(options);                      // notices: OnJoinedRoom, ...
//   Ref<GameObject> me = Network::Instantiate("Player", position, rotation);
//   Network::Rpc(*networkView(), "Die", RpcTarget::MasterClient);
#include "net/view/Network.h"
#include "net/view/NetworkBehaviour.h"
#include "net/view/NetworkDriverCommands.h"
#include "net/view/NetworkView.h"
#include "net/view/PlayerNumbering.h"
#include "net/view/RoomCallbacks.h"
#include "net/view/SpawnOnJoin.h"
#include "net/view/StateStream.h"
#include "net/view/TransformView.h"
