/*
 * Answers two driver queries from the current state of Network and the replication Session.
 * Register ties each command name to a function that ignores its request and fills the reply it is
 * given. Values are gathered anew on each call, so nothing here is kept between queries.
 */
#include "net/view/NetworkDriverCommands.h"

#include <nlohmann/json.hpp>

#include "net/view/Network.h"
#include "net/view/Session.h"
#include "platform/engine_driver.h"

namespace sa {
namespace {

nlohmann::json PlayerJson(const NetPlayer& p) {
    return {{"actor", p.actorNumber}, {"user_id", p.userId}, {"nickname", p.nickName},
            {"number", p.playerNumber}, {"local", p.isLocal}, {"master", p.isMasterClient}};
}

void Status(const nlohmann::json& /*request*/, nlohmann::json& reply) {
    reply["connected"] = Network::IsConnected();
    reply["in_room"] = Network::InRoom();
    reply["reconnecting"] = Network::IsReconnecting();
    reply["room_lost"] = Network::RoomLost();
    reply["master"] = Network::IsMasterClient();
    const auto room = Network::CurrentRoom();
    // Outside a room the name is an empty string, so the key holds text in either case.
    reply["room"] = room ? room->name : "";
    reply["players_in_rooms"] = Network::CountOfPlayersInRooms();
    nlohmann::json players = nlohmann::json::array();
    for (const NetPlayer& p : Network::PlayerList()) players.push_back(PlayerJson(p));
    reply["players"] = players;
    reply["objects"] = netview::Session::Get().ObjectCount();
}

void Views(const nlohmann::json& /*request*/, nlohmann::json& reply) {
    nlohmann::json views = nlohmann::json::array();
    netview::Session::Get().ForEachObject([&](const NetworkView& v) {
        // Owner and runner are asked for separately: once a creator has left, the owner is empty
        // while the runner can still name the master client.
        const auto owner = v.Owner();
        const auto runner = v.Runner();
        const Vec3 at = v.transform().position();
        views.push_back({{"view", v.ViewID()}, {"template", v.TemplatePath()}, {"mine", v.IsMine()},
                         {"room_object", v.IsRoomObject()}, {"owner", owner ? owner->userId : ""},
                         {"creator_actor", v.CreatorActorNr()}, {"runner", runner ? runner->userId : ""},
                         {"position", {at.x, at.y, at.z}}, {"path", v.gameObject().name()}});
    });
    reply["views"] = views;
}

}  // namespace

void NetworkDriverCommands::Register() {
    DriverCommands::Register("net.status", Status);
    DriverCommands::Register("net.views", Views);
}

}  // namespace sa
