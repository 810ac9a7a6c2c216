// What the rooms client does with each message from the service.
#include "core/Log.h"
#include "net/rooms/RoomsClient.h"
#include "net/wire/RoomsMessages.h"

namespace sa {
namespace {

// The local flag is fixed here by comparison, so _localActor must be set before any roster is
// built. With localActor 3, the record of actor 3 gives true and that of actor 4 gives false. The
// last flag starts false for everyone.
RoomPlayer FromRecord(const wire::PlayerRecord& r, int32_t localActor) {
    return RoomPlayer{r.actor, r.userId, r.nickname, r.number, r.actor == localActor, false};
}

// Actor numbers start at 1; 0 means "nobody" everywhere else, so a player record holding it is dropped.
bool Seated(const wire::PlayerRecord& r) { return r.actor > 0; }

// Owner 0 marks a room object. The final false is the isMine flag, which the Instantiate case
// fills in on its own copy once the object is registered.
InstantiateInfo FromWire(const wire::Instantiate& m) {
    return InstantiateInfo{m.viewId,
                           m.owner,
                           m.templatePath,
                           WireVec3{m.position[0], m.position[1], m.position[2]},
                           WireQuat{m.rotation[0], m.rotation[1], m.rotation[2], m.rotation[3]},
                           m.data,
                           m.owner == 0,
                           false};
}

}  // namespace

// Merges a fresh room snapshot into the room still held, instead of clearing it as a first join
// does. The rosters are compared, the fields replaced, and only then are listeners told: leavers
// first, then arrivals, then a changed master.
void RoomsClient::OnRejoinedRoom(const wire::JoinedRoom& m) {
    // The room as it is now; who came and went while away is told as if it had been heard.
    _roomOptions = m.options;
    _localActor = m.localActor;
    // Keyed by actor, so if an actor number appears twice the later record wins.
    std::map<int32_t, RoomPlayer> now;
    for (const auto& r : m.players)
        if (Seated(r)) now[r.actor] = FromRecord(r, _localActor);
    std::vector<RoomPlayer> left, entered;
    // Leavers are gathered while _players still holds the old roster. With 1, 2, 3 before and 1,
    // 3, 4 now, actor 2 goes into left and actor 4 into entered.
    for (const auto& [actor, p] : _players) {
        if (now.count(actor) == 0) left.push_back(Player(actor));
    }
    for (const auto& [actor, p] : now) {
        if (_players.count(actor) == 0) entered.push_back(p);
    }
    // Compared before _masterActor is overwritten below; afterwards the two would always match.
    const bool masterChanged = _masterActor != m.masterActor;
    _players = std::move(now);
    _masterActor = m.masterActor;
    // The second number is one past the last id: first 1001 with count 100 stores 1001 and 1101.
    // The range is added to those already held, and a count of 0 adds nothing.
    if (m.viewIdCount > 0) _viewIds.emplace_back(m.viewIdFirst, m.viewIdFirst + m.viewIdCount);
    // Emptied before the replay, so that it collects only the ids the Instantiate messages after
    // this one bring.
    _away.confirmed.clear();
    // The new roster and master are already in place, so a listener that asks about the room from
    // its callback gets the present state.
    for (const auto& p : left) Notify([&](RoomsListener& l) { l.OnPlayerLeftRoom(p); });
    for (const auto& p : entered) Notify([&](RoomsListener& l) { l.OnPlayerEnteredRoom(p); });
    if (masterChanged) {
        // Looked up after the roster swap, because the new master may be someone who entered while
        // this client was away.
        const RoomPlayer master = Player(_masterActor);
        Notify([&](RoomsListener& l) { l.OnMasterClientSwitched(master); });
    }
}

// Works through the messages packed one after another in a single packet, in order. Each case
// reads its message in full before touching any state, so a message that fails to read changes
// nothing, though those before it have already taken effect.
void RoomsClient::HandlePacket(const void* data, std::size_t size) {
    wire::PacketReader reader(data, size);
    uint8_t type = 0;
    // A listener may disconnect (and so end the link) while a packet is being handled.
    while (_link && reader.Next(type)) {
        switch (type) {
            case wire::Welcome::kType: {
                wire::Welcome m;
                if (!reader.Read(m)) break;
                _welcomed = true;
                _settings.userId = m.userId;
                _playersInRooms = m.playersInRooms;
                // A client taking its seat back asks for that first, and listeners do not hear
                // OnConnectedToMaster, since to them the room was never left.
                if (_away.active) {
                    AskToRejoin();
                    break;
                }
                if (_following) {
                    // Welcomed by the shard the join was sent to: the same join again, there.
                    _state = RoomsState::ConnectedToMaster;
                    AskAgainWhereSent();
                    break;
                }
                _state = RoomsState::ConnectedToMaster;
                Notify([](RoomsListener& l) { l.OnConnectedToMaster(); });
                break;
            }
            case wire::JoinElsewhere::kType: {
                wire::JoinElsewhere m;
                if (!reader.Read(m)) break;
                FollowJoin(m.host, m.port, m.token);
                return;  // the rest of the packet was the old link's
            }
            case wire::Refused::kType: {
                wire::Refused m;
                if (!reader.Read(m)) break;
                // Only stored and logged: this case neither changes the state nor notifies a
                // listener.
                _refusal = m.reason;
                log::Warning("[MP] Rooms service refused or dropped this client: {}", m.reason);
                break;
            }
            case wire::ErrorNotice::kType: {
                wire::ErrorNotice m;
                if (!reader.Read(m)) break;
                log::Warning("[MP] Rooms service error: {}", m.text);
                Notify([&](RoomsListener& l) { l.OnServiceError(m.text); });
                break;
            }
            case wire::ChatTicket::kType: {
                wire::ChatTicket m;
                if (!reader.Read(m)) break;
                _chatTicket = m.ticket;
                break;
            }
            case wire::RejoinToken::kType: {
                wire::RejoinToken m;
                if (!reader.Read(m)) break;
                _rejoinToken = m.token;
                break;
            }
            case wire::Rejoined::kType: {
                wire::Rejoined m;
                if (!reader.Read(m)) break;
                // Marks the end of the replay. Without a rejoin under way the message is ignored.
                if (_away.rejoining) FinishRejoin();
                break;
            }
            case wire::PlayersInRooms::kType: {
                wire::PlayersInRooms m;
                if (!reader.Read(m)) break;
                _playersInRooms = m.count;
                break;
            }
            case wire::JoinedRoom::kType: {
                wire::JoinedRoom m;
                if (!reader.Read(m)) break;
                // Tested ahead of the state, because a rejoin's answer must be merged with the
                // kept room and must not reach ClearRoom.
                if (_away.rejoining) {
                    OnRejoinedRoom(m);
                    break;
                }
                if (_state != RoomsState::Joining) break;  // left before the answer came
                // The old room goes before anything of the new one is stored, so players, objects
                // and id ranges of the two cannot mix.
                ClearRoom();
                _state = RoomsState::Joined;
                _roomName = m.roomName;
                _roomOptions = m.options;
                _localActor = m.localActor;
                _masterActor = m.masterActor;
                for (const auto& r : m.players)
                    if (Seated(r)) _players[r.actor] = FromRecord(r, _localActor);
                if (m.viewIdCount > 0) _viewIds.emplace_back(m.viewIdFirst, m.viewIdFirst + m.viewIdCount);
                _nextTickMs = 0;
                Notify([](RoomsListener& l) { l.OnJoinedRoom(); });
                // InRoom is asked again because an OnJoinedRoom listener may have left or
                // disconnected. Spawning after the notification lets listeners prepare for the
                // room before the first object appears.
                if (!_spawnTemplate.empty() && InRoom()) Instantiate(_spawnTemplate, _spawnPosition, _spawnRotation, {});
                break;
            }
            case wire::JoinFailed::kType: {
                wire::JoinFailed m;
                if (!reader.Read(m)) break;
                // A failed rejoin ends here whether or not one is still under way, so it never
                // shows up as a failed random join or create.
                if (m.mode == wire::JoinMode::Rejoin) {
                    if (_away.rejoining) GiveUpRejoin(m.reason);
                    break;
                }
                // Set before the notification, so a listener can start another join from its
                // callback. If the state has moved on meanwhile it is left alone, but listeners
                // are still told.
                if (_state == RoomsState::Joining) _state = RoomsState::ConnectedToMaster;
                if (m.mode == wire::JoinMode::Random)
                    Notify([&](RoomsListener& l) { l.OnJoinRandomFailed(m.reason); });
                else
                    Notify([&](RoomsListener& l) { l.OnCreateRoomFailed(m.reason); });
                break;
            }
            case wire::LeftRoom::kType: {
                wire::LeftRoom m;
                if (!reader.Read(m)) break;
                // A state other than Leaving is kept, so a late answer cannot undo whatever was
                // begun since.
                if (_state == RoomsState::Leaving) _state = RoomsState::ConnectedToMaster;
                Notify([](RoomsListener& l) { l.OnLeftRoom(); });
                break;
            }
            case wire::PlayerEntered::kType: {
                wire::PlayerEntered m;
                if (!reader.Read(m)) break;
                if (!InRoom() || !Seated(m.player)) break;
                // Stored first so that Player finds the newcomer. A repeated actor number replaces
                // the earlier entry and is announced again.
                _players[m.player.actor] = FromRecord(m.player, _localActor);
                const RoomPlayer p = Player(m.player.actor);
                Notify([&](RoomsListener& l) { l.OnPlayerEnteredRoom(p); });
                break;
            }
            case wire::PlayerLeft::kType: {
                wire::PlayerLeft m;
                if (!reader.Read(m)) break;
                // An actor not in the roster is skipped, so a repeated message does not announce
                // the same departure twice.
                if (!InRoom() || _players.count(m.actor) == 0) break;
                // Taken before the erase, as listeners need the details of a player who is no
                // longer in the roster.
                const RoomPlayer p = Player(m.actor);
                _players.erase(m.actor);
                Notify([&](RoomsListener& l) { l.OnPlayerLeftRoom(p); });
                break;
            }
            case wire::MasterSwitched::kType: {
                wire::MasterSwitched m;
                if (!reader.Read(m)) break;
                if (!InRoom()) break;
                _masterActor = m.actor;
                const RoomPlayer p = Player(m.actor);
                Notify([&](RoomsListener& l) { l.OnMasterClientSwitched(p); });
                break;
            }
            case wire::Nickname::kType: {
                wire::Nickname m;
                if (!reader.Read(m)) break;
                // A name for an unknown actor is dropped, and listeners are not told of the
                // change.
                if (const auto it = _players.find(m.actor); it != _players.end()) it->second.nickName = m.nickname;
                break;
            }
            case wire::ViewIds::kType: {
                wire::ViewIds m;
                if (!reader.Read(m)) break;
                if (InRoom() && m.count > 0) _viewIds.emplace_back(m.first, m.first + m.count);
                break;
            }
            case wire::Instantiate::kType: {
                wire::Instantiate m;
                if (!reader.Read(m)) break;
                // Noted ahead of the duplicate test: an object kept through the absence stops at
                // the next line, yet the service has still confirmed it.
                if (_away.rejoining) _away.confirmed.insert(m.viewId);
                if (!InRoom() || _objects.count(m.viewId) != 0) break;
                // Destroyed here while away: the room hears of it once the replay is over.
                if (_away.destroyed.count(m.viewId) != 0) break;
                InstantiateInfo info = FromWire(m);
                // The stored copy keeps isMine false. The flag is worked out after the object is
                // registered and set only on the copy given to listeners.
                _objects.emplace(m.viewId, info);
                info.isMine = IsMine(m.viewId);
                Notify([&](RoomsListener& l) { l.OnInstantiate(info); });
                break;
            }
            case wire::Destroy::kType: {
                wire::Destroy m;
                if (!reader.Read(m)) break;
                // Erase returns 0 for an unknown id, so an object already gone is not reported
                // again. Listeners hear of it once it is off the books.
                if (_objects.erase(m.viewId) != 0) Notify([&](RoomsListener& l) { l.OnDestroy(m.viewId); });
                break;
            }
            case wire::Rpc::kType: {
                wire::Rpc m;
                if (!reader.Read(m)) break;
                if (!InRoom()) break;
                // Unlike State, a call is passed on even when its view id is not in _objects;
                // listeners must cope with an id they do not know.
                const RpcInfo info{Player(m.sender), m.viewId};
                Notify([&](RoomsListener& l) { l.OnRpc(m.viewId, m.method, m.args, info); });
                break;
            }
            case wire::State::kType: {
                wire::State m;
                if (!reader.Read(m)) break;
                // A stream can overtake its object's creation on the other channel; the next tick comes soon.
                if (!InRoom() || _objects.count(m.viewId) == 0) break;
                Notify([&](RoomsListener& l) { l.OnState(m.viewId, m.values); });
                break;
            }
            default:
                // The length of an unknown message is not known, so the reader cannot step over it
                // and the rest of the packet is given up.
                reader.Fail();
                break;
        }
        // A break inside a case leaves only the switch; this check is what ends the loop after a
        // failure.
        if (reader.Failed()) break;
    }
    if (reader.Failed()) log::Error("!!! Rooms ERROR !!! malformed packet from the rooms service");
}

}  // namespace sa
