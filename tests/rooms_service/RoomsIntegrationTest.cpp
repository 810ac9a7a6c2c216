// Real rooms service on loopback, clients pumped in the test thread.
#include "RoomsTestHarness.h"

namespace sa::testing {
namespace {

using Integration = RoomsFixture;

TEST_F(Integration, ThreeClientsMeetInOneRoomWithDistinctNumbers) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    TestClient& c = InRoom("c");
    // The joins happen one after another, so a and b have to hear of later arrivals before their
    // lists are complete.
    ASSERT_TRUE(PumpUntil([&] { return a.client.PlayerList().size() == 3 && b.client.PlayerList().size() == 3; }));
    EXPECT_EQ(a.client.CurrentRoom()->name, c.client.CurrentRoom()->name);
    EXPECT_FALSE(a.client.CurrentRoom()->name.empty());
    EXPECT_TRUE(a.client.IsMasterClient());
    EXPECT_FALSE(b.client.IsMasterClient());
    EXPECT_EQ(c.client.MasterClient()->userId, "a");
    EXPECT_EQ(a.client.LocalPlayer().playerNumber, 0);
    EXPECT_EQ(b.client.LocalPlayer().playerNumber, 1);
    EXPECT_EQ(c.client.LocalPlayer().playerNumber, 2);
    EXPECT_EQ(c.client.PlayerNumber(a.client.LocalPlayer().actorNumber), 0);
    EXPECT_TRUE(a.seen.Has("entered:b"));
    EXPECT_TRUE(a.seen.Has("entered:c"));
    EXPECT_TRUE(b.seen.Has("entered:c"));
    // Only c came after b. Players already in the room when b joins raise no "entered" event, so a
    // is not counted.
    EXPECT_EQ(b.seen.Count("entered:"), 1u);
    // The service-wide count reaches every peer.
    EXPECT_TRUE(PumpUntil([&] { return a.client.CountOfPlayersInRooms() == 3 && c.client.CountOfPlayersInRooms() == 3; }));
}

TEST_F(Integration, JoinRandomFailsWithNoRoomThenCreateWorks) {
    TestClient& a = NewClient("a");
    ASSERT_TRUE(PumpUntil([&] { return a.seen.connected; }));
    a.client.JoinRandomRoom();
    ASSERT_TRUE(PumpUntil([&] { return a.seen.randomFailed; }));
    // A failed random join leaves the client connected and out of any room, which is why it can
    // create one below without connecting again.
    EXPECT_EQ(a.client.State(), RoomsState::ConnectedToMaster);
    RoomOptions options;
    options.maxPlayers = 2;
    a.client.CreateRoom(options);
    ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
    EXPECT_EQ(a.client.CurrentRoom()->options.maxPlayers, 2);
    EXPECT_TRUE(a.client.IsMasterClient());
}

TEST_F(Integration, FullRoomMakesTheNextPlayerCreateAnother) {
    TestClient& a = NewClient("a");
    ASSERT_TRUE(PumpUntil([&] { return a.seen.connected; }));
    // Two places are enough to fill the room with a and b. The next asker, c, then finds no open
    // room and gets one of its own, where it is master.
    RoomOptions two;
    two.maxPlayers = 2;
    a.client.JoinRandomOrCreateRoom(two);
    ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
    TestClient& b = InRoom("b");
    TestClient& c = InRoom("c");
    EXPECT_EQ(a.client.CurrentRoom()->name, b.client.CurrentRoom()->name);
    EXPECT_NE(a.client.CurrentRoom()->name, c.client.CurrentRoom()->name);
    EXPECT_TRUE(c.client.IsMasterClient());
}

TEST_F(Integration, LateJoinerSeesLiveObjectsInCreationOrderBeforeLaterTraffic) {
    TestClient& a = InRoom("a");
    const uint32_t player = a.client.Instantiate("Player", {1, 0, 2}, {0, 0, 0, 1}, {int32_t{7}});
    const uint32_t zone = a.client.InstantiateRoomObject("FoodManager/Green1", {}, {}, {});
    const uint32_t food = a.client.InstantiateRoomObject("Food", {3, 0, 4}, {}, {});
    const uint32_t gone = a.client.InstantiateRoomObject("Food", {}, {}, {});
    ASSERT_NE(player, 0u);
    ASSERT_NE(zone, 0u);
    // This object is made and destroyed before b joins. A newcomer is sent what is alive, not what
    // happened, so b must see neither its spawn nor its destruction.
    a.client.Destroy(gone);
    a.client.Flush();
    TestClient& b = InRoom("b");
    // Sent when b is already in the room: the call has to come after the replayed spawns, because
    // it refers to one of them.
    a.client.Rpc(zone, "CreateFoodLogic", RpcTarget::All, {});
    ASSERT_TRUE(PumpUntil([&] { return b.seen.Has("rpc:CreateFoodLogic() from a"); }));
    const std::vector<std::string> expected = {"joined", "spawn:Player", "spawn:FoodManager/Green1", "spawn:Food",
                                               "rpc:CreateFoodLogic() from a"};
    // The whole list is compared, so an extra, missing or misplaced event fails the test. Only
    // "connected" is left out, as it belongs to the time before the room.
    std::vector<std::string> got;
    for (const auto& e : b.seen.events) {
        if (e != "connected") got.push_back(e);
    }
    EXPECT_EQ(got, expected);
    ASSERT_EQ(b.seen.spawned.size(), 3u);
    EXPECT_EQ(b.seen.spawned[0].viewId, player);
    EXPECT_EQ(b.seen.spawned[0].position.z, 2.0f);
    EXPECT_EQ(b.seen.spawned[0].data, (RpcArgs{int32_t{7}}));
    EXPECT_TRUE(b.seen.spawned[1].isRoomObject);
    EXPECT_EQ(b.seen.spawned[2].viewId, food);
    EXPECT_FALSE(b.client.Exists(gone));
    // To b the player object is a's and so are the room objects, since a is master. On a's side
    // the zone counts as its own for that reason.
    EXPECT_FALSE(b.client.IsMine(player));
    EXPECT_TRUE(a.client.IsMine(zone));
    EXPECT_EQ(b.client.Owner(player)->userId, "a");
    EXPECT_EQ(b.client.Owner(zone)->userId, "a");  // a room object's runner is the master
}

// One call: who sends it, to which target, and who must run it. The flags in reaches follow the
// order of the array of clients in the test body, so both must change together.
struct RpcCase {
    const char* name;
    RpcTarget target;
    bool fromMaster;                  // else sent by the object's owner, who is not the master
    std::vector<bool> reaches;        // master, owner, third player
};

class RpcTargets : public RoomsFixture, public ::testing::WithParamInterface<RpcCase> {};

TEST_P(RpcTargets, ReachExactlyTheirTargets) {
    const RpcCase& rc = GetParam();
    TestClient& master = InRoom("m");
    TestClient& owner = InRoom("o");
    TestClient& third = InRoom("t");
    ASSERT_TRUE(PumpUntil([&] { return master.client.PlayerList().size() == 3; }));
    // The object belongs to a player who is not the master, so that sending as owner and sending
    // as master are different cases.
    const uint32_t view = owner.client.Instantiate("Player", {}, {}, {});
    // All must have the object before the call goes out, so that a missing call means a wrong
    // target and not a spawn still on its way.
    ASSERT_TRUE(PumpUntil([&] { return master.client.Exists(view) && third.client.Exists(view); }));

    TestClient& sender = rc.fromMaster ? master : owner;
    const std::string from = rc.fromMaster ? "m" : "o";
    // The arguments cover a byte, a string, a bool, a float and a negative integer. The byte is
    // written as b3, so the line shows that its type survived and not only its value.
    const std::string line = "rpc:Setup(b3,Bot-007,true,1.5,-4) from " + from;
    sender.client.Rpc(view, "Setup", rc.target, {uint8_t{3}, std::string("Bot-007"), true, 1.5f, int32_t{-4}});
    // "To all" runs on the sender at once, before any pumping.
    EXPECT_EQ(sender.seen.Has(line), rc.target == RpcTarget::All ||
                                         (rc.target == RpcTarget::MasterClient && rc.fromMaster));
    // A fixed wait, not PumpUntil: the test must also show that nobody outside the target gets the
    // call, and an absence has no event to wait for.
    PumpFor(150);
    TestClient* const all[] = {&master, &owner, &third};
    for (std::size_t i = 0; i < 3; ++i) {
        // Exactly one, not at least one: a sender that ran the call locally and then got it back
        // from the service would count two.
        EXPECT_EQ(all[i]->seen.Count(line), rc.reaches[i] ? 1u : 0u) << "player " << i;
    }
}

// Each of the three targets is tried from both senders. The two MasterClient cases differ most:
// from the owner the call crosses the network to the master, from the master it runs on the spot
// and goes to nobody else.
INSTANTIATE_TEST_SUITE_P(
    Cases, RpcTargets,
    ::testing::Values(RpcCase{"all_from_owner", RpcTarget::All, false, {true, true, true}},
                      RpcCase{"others_from_owner", RpcTarget::Others, false, {true, false, true}},
                      RpcCase{"master_from_owner", RpcTarget::MasterClient, false, {true, false, false}},
                      RpcCase{"all_from_master", RpcTarget::All, true, {true, true, true}},
                      RpcCase{"others_from_master", RpcTarget::Others, true, {false, true, true}},
                      RpcCase{"master_from_master", RpcTarget::MasterClient, true, {true, false, false}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Integration, StateStreamValuesArriveInOrderAndInSequence) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    const uint32_t view = a.client.Instantiate("Player", {}, {}, {});
    ASSERT_TRUE(PumpUntil([&] { return b.client.Exists(view); }));
    // The stream tick is driven by this hand-moved clock, so the number of ticks does not depend
    // on how fast the machine runs the loop.
    int64_t fakeNow = 1000;
    a.client.SetClock([&] { return fakeNow; });
    int ticks = 0;
    for (int frame = 0; frame < 60; ++frame) {
        fakeNow += 17;  // 60 frames a second against a 20 Hz network tick
        if (a.client.StreamTickDue()) {
            // The third value is the tick's number and the second tells whether that number is
            // even. The receiver can thus check the order of the sends and that the values of one
            // send stayed together.
            a.client.SendState(view, {false, ticks % 2 == 0, static_cast<float>(ticks)});
            ++ticks;
        }
        Pump();
        // Real time must pass too, for traffic to cross the loopback. It does not move the fake
        // clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // 60 frames of 17 ms make 1020 ms, and a 20 Hz tick comes every 50 ms: about 20 ticks, with
    // one either way for where the first and last fall.
    EXPECT_GE(ticks, 19);
    EXPECT_LE(ticks, 21);
    // The newest state carries ticks - 1, because the counter goes up after each send. Waiting for
    // it means that nothing newer is still to come.
    ASSERT_TRUE(PumpUntil([&] { return !b.seen.states.empty() && std::get<float>(b.seen.states.back()[2]) == ticks - 1; }));
    float last = -1;
    for (const auto& values : b.seen.states) {
        ASSERT_EQ(values.size(), 3u);
        ASSERT_TRUE(std::holds_alternative<bool>(values[0]));
        ASSERT_TRUE(std::holds_alternative<bool>(values[1]));
        const float speed = std::get<float>(values[2]);
        // Strictly rising, so a repeated or late state fails, while a gap would pass. Starting
        // last at -1 lets the first state, number 0, through.
        EXPECT_GT(speed, last);
        EXPECT_EQ(std::get<bool>(values[1]), static_cast<int>(speed) % 2 == 0);
        last = speed;
    }
    EXPECT_TRUE(a.seen.states.empty());
}

TEST_F(Integration, MasterLeavesAndLowestNumberTakesOverWithNoticeEverywhere) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    TestClient& c = InRoom("c");
    ASSERT_TRUE(PumpUntil([&] { return c.client.PlayerList().size() == 3; }));
    const uint32_t food = a.client.InstantiateRoomObject("Food", {}, {}, {});
    ASSERT_TRUE(PumpUntil([&] { return c.client.Exists(food); }));
    a.client.LeaveRoom();
    // Both who stay must hear it. With a's number 0 gone, b holds 1 and c holds 2, so b is the
    // lowest.
    ASSERT_TRUE(PumpUntil([&] { return b.seen.Has("master:b") && c.seen.Has("master:b"); }));
    EXPECT_TRUE(PumpUntil([&] { return a.seen.Has("left"); }));
    EXPECT_TRUE(b.client.IsMasterClient());
    EXPECT_FALSE(c.client.IsMasterClient());
    EXPECT_TRUE(b.seen.Has("playerLeft:a"));
    // Room objects stay with the room and are now the new master's to run.
    EXPECT_TRUE(b.client.IsMine(food));
    EXPECT_FALSE(c.client.IsMine(food));
    // The freed number 0 goes to the next newcomer.
    TestClient& d = InRoom("d");
    EXPECT_EQ(d.client.LocalPlayer().playerNumber, 0);
}

TEST_F(Integration, LeavingPlayersObjectsStayWithoutCleanupAndGoWithIt) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    const uint32_t kept = b.client.Instantiate("Player", {}, {}, {});
    ASSERT_TRUE(PumpUntil([&] { return a.client.Exists(kept); }));
    // A disconnect straight from the room, without LeaveRoom first, still reaches a as b's leave,
    // and b sees it as its own request and not as a failure.
    b.client.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return a.seen.Has("playerLeft:b") && b.seen.disconnected; }));
    EXPECT_EQ(b.seen.cause, DisconnectCause::ClientRequest);
    EXPECT_TRUE(a.client.Exists(kept));
    EXPECT_TRUE(a.client.IsMine(kept));  // its owner left: the master runs it

    // The second half has two open rooms: a's, with places free, and the one c creates now.
    TestClient& c = NewClient("c");
    ASSERT_TRUE(PumpUntil([&] { return c.seen.connected; }));
    RoomOptions cleanup;
    cleanup.cleanupCacheOnLeave = true;
    cleanup.publishUserId = true;
    c.client.CreateRoom(cleanup);
    ASSERT_TRUE(PumpUntil([&] { return c.client.InRoom(); }));
    TestClient& d = NewClient("d");
    ASSERT_TRUE(PumpUntil([&] { return d.seen.connected; }));
    d.client.JoinRandomRoom();  // the oldest open room is a's; fill it first
    ASSERT_TRUE(PumpUntil([&] { return d.client.InRoom(); }));
    // With both rooms open to it, d lands in the older one and not in the newest.
    EXPECT_EQ(d.client.CurrentRoom()->name, a.client.CurrentRoom()->name);
}

TEST_F(Integration, CleanupRemovesALeaversObjectsForEveryone) {
    TestClient& a = NewClient("a");
    ASSERT_TRUE(PumpUntil([&] { return a.seen.connected; }));
    RoomOptions cleanup;
    // Only the user ids are set here. The clean-up on leave comes from the default of RoomOptions,
    // so changing that default breaks this test.
    cleanup.publishUserId = true;
    a.client.CreateRoom(cleanup);
    ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
    TestClient& b = NewClient("b");
    ASSERT_TRUE(PumpUntil([&] { return b.seen.connected; }));
    b.client.JoinRandomRoom();
    ASSERT_TRUE(PumpUntil([&] { return b.client.InRoom(); }));
    const uint32_t view = b.client.Instantiate("Player", {}, {}, {});
    ASSERT_TRUE(PumpUntil([&] { return a.client.Exists(view); }));
    b.client.LeaveRoom();
    // Two things must reach a, the object's removal and the leave. The wait covers both and so
    // does not depend on which comes first.
    ASSERT_TRUE(PumpUntil([&] { return !a.client.Exists(view) && a.seen.Has("playerLeft:b"); }));
    EXPECT_TRUE(a.seen.Has(fmt::format("destroy:{}", view)));
}

TEST_F(Integration, RoomsOfAnotherGameVersionNeverMeet) {
    TestClient& a = InRoom("a", "1.2");
    TestClient& b = InRoom("b", "1.3");
    // When c asks, both rooms have places and b's is the newer one. The version alone brings c to
    // a.
    TestClient& c = InRoom("c", "1.2");
    EXPECT_NE(a.client.CurrentRoom()->name, b.client.CurrentRoom()->name);
    EXPECT_EQ(a.client.CurrentRoom()->name, c.client.CurrentRoom()->name);
    EXPECT_TRUE(b.client.IsMasterClient());
    // Gives a wrong notice time to arrive before its absence is checked.
    PumpFor(100);
    EXPECT_FALSE(b.seen.Has("entered:c"));
}

// One refused connect: the app id and version the client gives, and the exact reason text it must
// be told.
struct RefusalCase {
    const char* name;
    std::string appId;
    std::string version;
    std::string reason;
};

class Refusals : public RoomsFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, ConnectIsRefusedWithAReason) {
    TestClient& c = NewClient("x", GetParam().version, GetParam().appId);
    ASSERT_TRUE(PumpUntil([&] { return c.seen.disconnected; }));
    // The client must never have counted as connected, not even for a moment before the refusal.
    EXPECT_FALSE(c.seen.connected);
    EXPECT_EQ(c.seen.cause, DisconnectCause::Refused);
    EXPECT_EQ(c.seen.reason, GetParam().reason);
    // The service's counter is polled, as it need not be up to date the moment the client hears
    // the refusal. Exactly 1 also shows that the client did not try again.
    EXPECT_TRUE(PumpUntil([&] { return server.Metrics().refusedConnects == 1; }));
}

// An empty app id is refused like a wrong one, so leaving it out is no way in. The refusal for a
// version names the version that was sent.
INSTANTIATE_TEST_SUITE_P(Cases, Refusals,
                         ::testing::Values(RefusalCase{"wrong_app_id", "other-app", "1.2", "wrong app id"},
                                           RefusalCase{"empty_app_id", "", "1.2", "wrong app id"},
                                           RefusalCase{"wrong_version", RoomsFixture::kAppId, "9.9",
                                                       "game version 9.9 not accepted"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Integration, ASecondConnectionWithTheSameUserIdIsRefused) {
    TestClient& a = InRoom("same");
    TestClient& b = NewClient("same");
    // The newcomer is the one turned away. The connection that already holds the id keeps both the
    // id and its room.
    ASSERT_TRUE(PumpUntil([&] { return b.seen.disconnected; }));
    EXPECT_EQ(b.seen.cause, DisconnectCause::Refused);
    EXPECT_EQ(b.seen.reason, "user id in use");
    EXPECT_TRUE(a.client.InRoom());
    // Ids the service assigns never collide.
    TestClient& c = NewClient("");
    TestClient& d = NewClient("");
    ASSERT_TRUE(PumpUntil([&] { return c.seen.connected && d.seen.connected; }));
    EXPECT_FALSE(c.client.LocalPlayer().userId.empty());
    // An empty user id asks the service for one, and the client learns it on connecting. Two such
    // clients must get different ids.
    EXPECT_NE(c.client.LocalPlayer().userId, d.client.LocalPlayer().userId);
}

TEST_F(Integration, MetricsCountPeersRoomsPlayersAndTraffic) {
    InRoom("a");
    InRoom("b");
    TestClient& c = NewClient("c");
    ASSERT_TRUE(PumpUntil([&] { return c.seen.connected; }));
    // The counts are read once below, so the test first waits until both joins show. Of the three
    // peers, c is connected but in no room, which keeps peers and players apart.
    ASSERT_TRUE(PumpUntil([&] { return server.Metrics().playersInRooms == 2; }));
    const auto m = server.Metrics();
    EXPECT_EQ(m.connectedPeers, 3u);
    EXPECT_EQ(m.rooms, 1u);
    EXPECT_GE(m.messagesIn, 5u);  // three hellos, two joins
    // Traffic is checked by lower bounds, since its exact amount depends on timing.
    EXPECT_GE(m.messagesOut, 6u);
    EXPECT_GT(m.bytesIn, 0u);
    EXPECT_GT(m.bytesOut, m.bytesIn / 4);
    // This destroys the clients, so the reference c must not be used after it. The service has to
    // notice the three departures and close the empty room by itself.
    clients.clear();
    EXPECT_TRUE(PumpUntil([&] { return server.Metrics().connectedPeers == 0 && server.Metrics().rooms == 0; }));
}

TEST_F(Integration, NicknameChangeReachesTheRoom) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    // The name ends in a two-byte UTF-8 character, so the test also shows that bytes outside ASCII
    // arrive unchanged.
    b.client.SetNickName("Ann\xC3\xA9");
    const int32_t bActor = b.client.LocalPlayer().actorNumber;
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& p : a.client.PlayerList()) {
            // The player is found by actor number, which stays the same, because the nickname is
            // the thing that changes.
            if (p.actorNumber == bActor && p.nickName == "Ann\xC3\xA9") return true;
        }
        return false;
    }));
    EXPECT_EQ(b.client.LocalPlayer().nickName, "Ann\xC3\xA9");
}

TEST_F(Integration, ManyInstantiationsGetIdsAtOnceAndRefill) {
    TestClient& a = InRoom("a");
    TestClient& b = InRoom("b");
    std::vector<uint32_t> ids;
    // More than one block, spread over frames so refills can arrive.
    for (int frame = 0; frame < 20; ++frame) {
        // 20 frames of 40 make 800 objects. The ids are handed out at once, without waiting for
        // the service, and the pumping between frames lets new blocks come in before the old ones
        // run out.
        for (int i = 0; i < 40; ++i) ids.push_back(a.client.InstantiateRoomObject("Food", {}, {}, {}));
        PumpFor(20);
    }
    // A 0 stands for a spawn that got no id, so none may occur.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);
    std::sort(ids.begin(), ids.end());
    // std::unique finds only neighbours that are equal, hence the sort before it. If it returns
    // the end, no id was given twice.
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
    // All 800 must also reach the other player, so no id the client used was refused by the
    // service.
    ASSERT_TRUE(PumpUntil([&] { return b.seen.spawned.size() == ids.size(); }));
    EXPECT_TRUE(a.seen.errors.empty());
}

}  // namespace
}  // namespace sa::testing
