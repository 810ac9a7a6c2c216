#pragma once
// The messages of the rooms protocol, one definition each for both directions (see Packet.h).
// Operations and RPCs travel on the reliable channel, State on the unreliable sequenced one.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "net/wire/Packet.h"
#include "net/wire/WireValue.h"
#include "platform/rooms.h"

namespace sa::wire {

inline constexpr uint32_t kRoomsProtocolVersion = 1;

// Who an RPC is for, and the options a room is created with: the rooms client's own value types
// (platform/rooms.h), carried as they are.
using RpcTarget = sa::RpcTarget;
using RoomOptions = sa::RoomOptions;

template <typename S>
bool SerializeOptions(S& s, RoomOptions& o) {
    return s.Str(o.name, limits::kMaxId) && s.Bool(o.isVisible) && s.Bool(o.isOpen) && s.U8(o.maxPlayers) &&
           s.I32(o.playerTtlMs) && s.I32(o.emptyRoomTtlMs) && s.Bool(o.cleanupCacheOnLeave) && s.Bool(o.publishUserId);
}

// How a JoinRoom asks for a room. Rejoin only appears in a JoinFailed, answering a RejoinRoom.
enum class JoinMode : uint8_t { Random = 0, Create = 1, RandomOrCreate = 2, Rejoin = 3 };

// One player of a room as the others see it. actor is unique in the room and never reused;
// number is the small player number (lowest free), -1 until assigned.
struct PlayerRecord {
    int32_t actor = 0;
    std::string userId;
    std::string nickname;
    int32_t number = -1;

    template <typename S>
    bool Serialize(S& s) {
        return s.I32(actor) && s.Str(userId, limits::kMaxId) && s.Str(nickname, limits::kMaxNickname) && s.I32(number);
    }
};

// Client -> server, first message: who is connecting.
struct Hello {
    static constexpr uint8_t kType = 1;
    uint32_t protocol = kRoomsProtocolVersion;
    std::string appId;
    std::string gameVersion;
    std::string userId;               // empty: the server assigns one
    std::string nickname;

    template <typename S>
    bool Serialize(S& s) {
        return s.U32(protocol) && s.Str(appId, limits::kMaxId) && s.Str(gameVersion, limits::kMaxId) &&
               s.Str(userId, limits::kMaxId) && s.Str(nickname, limits::kMaxNickname);
    }
};

// Server -> client: the connect is accepted.
struct Welcome {
    static constexpr uint8_t kType = 2;
    std::string userId;
    int32_t playersInRooms = 0;

    template <typename S>
    bool Serialize(S& s) { return s.Str(userId, limits::kMaxId) && s.I32(playersInRooms); }
};

// Server -> client, right after Welcome: the secret that lets this connection's user id into the
// chat service beside this one. Never logged.
struct ChatTicket {
    static constexpr uint8_t kType = 20;
    std::string ticket;

    template <typename S>
    bool Serialize(S& s) { return s.Str(ticket, limits::kMaxId); }
};

// Server -> client: the connect is refused or the peer is being dropped; the reason is for logs.
struct Refused {
    static constexpr uint8_t kType = 3;
    std::string reason;

    template <typename S>
    bool Serialize(S& s) { return s.Str(reason, limits::kMaxText); }
};

// Server -> client: an operation broke a rule and was not carried out.
struct ErrorNotice {
    static constexpr uint8_t kType = 4;
    std::string text;

    template <typename S>
    bool Serialize(S& s) { return s.Str(text, limits::kMaxText); }
};

// Server -> client: the service-wide count of players in rooms.
struct PlayersInRooms {
    static constexpr uint8_t kType = 5;
    int32_t count = 0;

    template <typename S>
    bool Serialize(S& s) { return s.I32(count); }
};

// Client -> server: join a random open room of the same game version, create one, or either.
struct JoinRoom {
    static constexpr uint8_t kType = 6;
    JoinMode mode = JoinMode::RandomOrCreate;
    RoomOptions options;

    template <typename S>
    bool Serialize(S& s) {
        auto m = static_cast<uint8_t>(mode);
        if (!s.U8(m) || m > static_cast<uint8_t>(JoinMode::RandomOrCreate)) return false;
        mode = static_cast<JoinMode>(m);
        return SerializeOptions(s, options);
    }
};

// Server -> client: the client is in a room; carries everything a newcomer needs.
struct JoinedRoom {
    static constexpr uint8_t kType = 7;
    std::string roomName;
    RoomOptions options;
    int32_t localActor = 0;
    int32_t masterActor = 0;
    std::vector<PlayerRecord> players;
    uint32_t viewIdFirst = 0;         // the first block of view ids this client may use
    uint32_t viewIdCount = 0;

    template <typename S>
    bool Serialize(S& s) {
        return s.Str(roomName, limits::kMaxId) && SerializeOptions(s, options) && s.I32(localActor) && s.I32(masterActor) &&
               List(s, players, limits::kMaxListItems) && s.U32(viewIdFirst) && s.U32(viewIdCount);
    }
};

// Server -> client: a JoinRoom could not be carried out.
struct JoinFailed {
    static constexpr uint8_t kType = 8;
    JoinMode mode = JoinMode::Random;
    std::string reason;

    template <typename S>
    bool Serialize(S& s) {
        auto m = static_cast<uint8_t>(mode);
        if (!s.U8(m) || m > static_cast<uint8_t>(JoinMode::Rejoin)) return false;
        mode = static_cast<JoinMode>(m);
        return s.Str(reason, limits::kMaxText);
    }
};

// Server -> client: the room for this join is on another shard or node; the client connects there
// (host empty: the same host), presents the seat token if there is one, and asks again (the join is
// not carried out here).
struct JoinElsewhere {
    static constexpr uint8_t kType = 25;
    int32_t port = 0;
    std::string host;
    std::string token;  // the seat held there for this user; never logged

    template <typename S>
    bool Serialize(S& s) {
        return s.I32(port) && port > 0 && port <= 65535 && s.Str(host, limits::kMaxId) && s.Str(token, limits::kMaxId);
    }
};

// Client -> server, between Welcome and the join it was sent here for: the seat token another node
// gave it. Never logged.
struct ClaimSeat {
    static constexpr uint8_t kType = 26;
    std::string token;

    template <typename S>
    bool Serialize(S& s) { return s.Str(token, limits::kMaxId); }
};

// Client -> server: leave the room for good. Server -> client (LeftRoom): done.
struct LeaveRoom {
    static constexpr uint8_t kType = 9;
    template <typename S>
    bool Serialize(S&) { return true; }
};

struct LeftRoom {
    static constexpr uint8_t kType = 10;
    template <typename S>
    bool Serialize(S&) { return true; }
};

// Server -> client: someone joined the client's room.
struct PlayerEntered {
    static constexpr uint8_t kType = 11;
    PlayerRecord player;

    template <typename S>
    bool Serialize(S& s) { return player.Serialize(s); }
};

// Server -> client: someone left the client's room.
struct PlayerLeft {
    static constexpr uint8_t kType = 12;
    int32_t actor = 0;

    template <typename S>
    bool Serialize(S& s) { return s.I32(actor); }
};

// Server -> client: the room has a new master client.
struct MasterSwitched {
    static constexpr uint8_t kType = 13;
    int32_t actor = 0;

    template <typename S>
    bool Serialize(S& s) { return s.I32(actor); }
};

// Client -> server: a new nickname. Server -> client: a player's nickname changed (actor set).
struct Nickname {
    static constexpr uint8_t kType = 14;
    int32_t actor = 0;
    std::string nickname;

    template <typename S>
    bool Serialize(S& s) { return s.I32(actor) && s.Str(nickname, limits::kMaxNickname); }
};

// Server -> client: another block of view ids for this client's instantiations.
struct ViewIds {
    static constexpr uint8_t kType = 15;
    uint32_t first = 0;
    uint32_t count = 0;

    template <typename S>
    bool Serialize(S& s) { return s.U32(first) && s.U32(count); }
};

// Both ways: a replicated object comes into being. owner 0 is a room object (the master's to run).
struct Instantiate {
    static constexpr uint8_t kType = 16;
    uint32_t viewId = 0;
    int32_t owner = 0;
    std::string templatePath;
    std::array<float, 3> position{};
    std::array<float, 4> rotation{0, 0, 0, 1};  // x, y, z, w
    WireValues data;

    template <typename S>
    bool Serialize(S& s) {
        return s.U32(viewId) && s.I32(owner) && s.Str(templatePath, limits::kMaxPath) && s.Floats(position) &&
               s.Floats(rotation) && s.Values(data, limits::kMaxValues, limits::kMaxText);
    }
};

// Both ways: an object is destroyed everywhere.
struct Destroy {
    static constexpr uint8_t kType = 17;
    uint32_t viewId = 0;

    template <typename S>
    bool Serialize(S& s) { return s.U32(viewId); }
};

// Both ways: a remote call on an object's view. The server fills in sender.
struct Rpc {
    static constexpr uint8_t kType = 18;
    uint32_t viewId = 0;
    RpcTarget target = RpcTarget::All;
    int32_t sender = 0;
    std::string method;
    WireValues args;

    template <typename S>
    bool Serialize(S& s) {
        auto t = static_cast<uint8_t>(target);
        if (!s.U32(viewId) || !s.U8(t) || t > static_cast<uint8_t>(RpcTarget::MasterClient)) return false;
        target = static_cast<RpcTarget>(t);
        return s.I32(sender) && s.Str(method, limits::kMaxName) && s.Values(args, limits::kMaxValues, limits::kMaxText);
    }
};

// Both ways, unreliable: one tick of an object's state stream, values in the order written.
struct State {
    static constexpr uint8_t kType = 19;
    uint32_t viewId = 0;
    WireValues values;

    template <typename S>
    bool Serialize(S& s) { return s.U32(viewId) && s.Values(values, limits::kMaxValues, limits::kMaxText); }
};

// Server -> client, after JoinedRoom: the secret that gives this player its seat back on a new
// connection of the same user id while the room keeps the seat. Good for one rejoin; never logged.
struct RejoinToken {
    static constexpr uint8_t kType = 21;
    std::string token;

    template <typename S>
    bool Serialize(S& s) { return s.Str(token, limits::kMaxId); }
};

// Client -> server: take back the seat this user held in the room before its connection dropped.
// Answered with JoinedRoom (the same actor), the room's live objects, Rejoined and a new token, or
// with a JoinFailed of mode Rejoin.
struct RejoinRoom {
    static constexpr uint8_t kType = 22;
    std::string roomName;
    std::string token;

    template <typename S>
    bool Serialize(S& s) { return s.Str(roomName, limits::kMaxId) && s.Str(token, limits::kMaxId); }
};

// Client -> server: grant view ids until this many are free, ahead of a burst of spawns (a dying
// snake's pieces). Answered with ViewIds blocks; bounded by the player's object limit.
struct ReserveViewIds {
    static constexpr uint8_t kType = 24;
    uint32_t count = 0;

    template <typename S>
    bool Serialize(S& s) { return s.U32(count); }
};

// Server -> client: every live object of the rejoined room has been sent.
struct Rejoined {
    static constexpr uint8_t kType = 23;
    template <typename S>
    bool Serialize(S&) { return true; }
};

}  // namespace sa::wire
