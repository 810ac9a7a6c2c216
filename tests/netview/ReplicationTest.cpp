// The engine client and other players on a real rooms service: spawning, RPCs, streams, late
// joiners, master switching and destroying.
#include <nlohmann/json.hpp>

#include "NetTestHarness.h"
#include "platform/engine_driver.h"

namespace sa::testing {
namespace {

using netview::Values;

// The vector keeps ownership, so the pointer is good until the peers are cleared. Null when nobody
// has joined.
Peer* OnlyPeer(std::vector<std::unique_ptr<Peer>>& peers) { return peers.empty() ? nullptr : peers.front().get(); }

TEST_F(NetFixture, SpawnedObjectAppearsOnTheOtherClientWithOwnerAndData) {
    EngineJoins();
    Peer& peer = PeerJoins("peer");

    const Ref<GameObject> mine = Network::Instantiate("Test/Player", Vec3(1, 2, 3), math::Identity(),
                                                      {RpcArg(int32_t{7}), RpcArg(std::string("red"))});
    ASSERT_TRUE(mine);  // at once, owned here
    const NetworkView* view = mine->GetComponent<NetworkView>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsMine());
    EXPECT_FALSE(view->IsRoomObject());
    EXPECT_EQ(view->CreatorActorNr(), Network::LocalPlayer().actorNumber);
    ASSERT_TRUE(RunUntil([&] { return !peer.spawns.empty(); }));
    // The peer is a bare client without engine objects, so these checks compare the spawn message
    // itself with what the engine built locally.
    EXPECT_EQ(peer.spawns[0].viewId, view->ViewID());
    EXPECT_EQ(peer.spawns[0].templatePath, "Test/Player");
    EXPECT_EQ(peer.spawns[0].ownerActor, Network::LocalPlayer().actorNumber);
    // Values are compared by type as well as content: a 7 that arrived as anything but int32_t
    // would fail here.
    EXPECT_EQ(peer.spawns[0].data, (Values{int32_t{7}, std::string("red")}));

    // And the other way round: the peer's object becomes an engine object owned by the peer.
    const uint32_t id = peer.link->Instantiate("Test/Player", {4, 0, -2}, {0, 0, 0, 1}, {std::string("blue")});
    ASSERT_TRUE(RunUntil([&] { return Network::FindView(id) != nullptr; }));
    const NetworkView* theirs = Network::FindView(id);
    EXPECT_FALSE(theirs->IsMine());
    EXPECT_EQ(theirs->CreatorActorNr(), peer.link->LocalPlayer().actorNumber);
    // Asserted before it is dereferenced below, because the owner is optional and an empty one
    // must end the test rather than be read.
    ASSERT_TRUE(theirs->Owner().has_value());
    EXPECT_EQ(theirs->Owner()->userId, "peer");
    EXPECT_EQ(theirs->InstantiationData(), (RpcArgs{std::string("blue")}));
    EXPECT_EQ(theirs->TemplatePath(), "Test/Player");
    EXPECT_EQ(theirs->transform().position(), Vec3(4, 0, -2));
    // The notice has run exactly once on either kind of copy, the one created here and the one
    // built from the peer's message.
    EXPECT_EQ(ProbeOf(mine)->instantiated, 1);
    EXPECT_EQ(theirs->GetComponent<Probe>()->instantiated, 1);

    // An object on its way out is no longer found.
    Destroy(&theirs->gameObject());
    EXPECT_EQ(Network::FindView(id), nullptr);
}

TEST_F(NetFixture, RpcToAllRunsAtOnceOnTheSenderAndReachesOthersWithTheSender) {
    EngineJoins();
    Peer& peer = PeerJoins("peer");
    const Ref<GameObject> mine = Network::Instantiate("Test/Player", Vec3(0), math::Identity());
    ASSERT_TRUE(RunUntil([&] { return !peer.spawns.empty(); }));
    const NetworkView& view = *mine->GetComponent<NetworkView>();

    // The argument types are spelled out to match Ping's parameters one by one: bool, uint8_t,
    // int32_t, float and string.
    Network::Rpc(view, "Ping", RpcTarget::All, true, uint8_t{200}, int32_t{-5}, 1.5f, std::string("s"));
    // Before any frame: the sender has run it already.
    ASSERT_EQ(ProbeOf(mine)->calls, std::vector<std::string>{"Ping(true,200,-5,1.5,s) from engine"});
    // The peer's record reads view id, method, argument count and sender, so Ping/5 also shows
    // that all five arguments were sent.
    ASSERT_TRUE(RunUntil([&] { return peer.HasRpc(fmt::format("{}:Ping/5 from engine", view.ViewID())); }));

    // The int and the char array have to become int32_t and std::string on the way, or the
    // handler's signature would not match and the call would not run.
    Network::Rpc(view, "Ping", RpcTarget::All, false, uint8_t{1}, 2, 3.0f, "literal");  // plain literals
    EXPECT_EQ(ProbeOf(mine)->calls.back(), "Ping(false,1,2,3,literal) from engine");
    // Leaves one recorded call, so the size check at the end detects a Hello that wrongly ran
    // here: it would make two.
    ProbeOf(mine)->calls.pop_back();

    Network::Rpc(view, "Hello", RpcTarget::Others);
    ASSERT_TRUE(RunUntil([&] { return peer.HasRpc(fmt::format("{}:Hello/0 from engine", view.ViewID())); }));
    EXPECT_EQ(ProbeOf(mine)->calls.size(), 1u);  // Others does not run here
}

// Which clients run an RPC, by sender and target. The engine client is the master here.
struct TargetCase {
    const char* name;
    bool fromPeer;
    RpcTarget target;
    bool runsOnEngine;
    // Compared only when the engine client sends. For the peer's own calls the test looks at the
    // engine and the third client.
    bool reachesPeer;
};

class RpcTargets : public NetFixture, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(RpcTargets, ReachExactlyTheirTargets) {
    const TargetCase c = GetParam();
    EngineJoins();
    Peer& peer = PeerJoins("peer");
    // The third client is neither the sender nor the master in any case, which separates the
    // targets: it must hear All and Others but not MasterClient.
    Peer& third = PeerJoins("third");
    // The object belongs to whoever sends, so the service lets every target through.
    uint32_t id = 0;
    if (c.fromPeer) {
        id = peer.link->Instantiate("Test/Player", {}, {}, {});
        // Waits for both receivers to know the object, so a missing call can't be blamed on a
        // missing view.
        ASSERT_TRUE(RunUntil([&] { return Network::FindView(id) && !third.spawns.empty(); }));
        peer.link->Rpc(id, "Hello", static_cast<RpcTarget>(c.target), {});
    } else {
        const Ref<GameObject> mine = Network::Instantiate("Test/Player", Vec3(0), math::Identity());
        id = mine->GetComponent<NetworkView>()->ViewID();
        ASSERT_TRUE(RunUntil([&] { return !peer.spawns.empty() && !third.spawns.empty(); }));
        Network::Rpc(*mine->GetComponent<NetworkView>(), "Hello", c.target);
    }
    const std::string atPeer = fmt::format("{}:Hello/0 from {}", id, c.fromPeer ? "peer" : "engine");
    Probe* probe = Network::FindView(id)->GetComponent<Probe>();
    const std::string atEngine = std::string("Hello from ") + (c.fromPeer ? "peer" : "engine");
    // A fixed wait instead of a condition, because several cases expect that nothing arrives, and
    // that shows only after time has passed.
    RunFor(300);
    // Holds in both directions. For engine_others the list is empty, the comparison gives false,
    // and false is what the case expects. For engine_all it must hold exactly one Hello, so a call
    // run twice fails too.
    EXPECT_EQ(probe->calls == std::vector<std::string>{atEngine}, c.runsOnEngine) << c.name;
    if (!c.fromPeer) {
        EXPECT_EQ(peer.HasRpc(atPeer), c.reachesPeer) << c.name;
    }
    // The comparison above is also false for two calls or a wrong text, so a case that must not
    // run here needs the list to be really empty.
    if (!c.runsOnEngine) {
        EXPECT_TRUE(probe->calls.empty()) << c.name;
    }
    EXPECT_EQ(third.HasRpc(atPeer), c.target != RpcTarget::MasterClient) << c.name;
}

// The engine client joins first and is therefore the master. That is why peer_others and
// peer_master both run on it, and why engine_master_is_itself stays local.
INSTANTIATE_TEST_SUITE_P(
    All, RpcTargets,
    ::testing::Values(TargetCase{"engine_all", false, RpcTarget::All, true, true},
                      TargetCase{"engine_others", false, RpcTarget::Others, false, true},
                      TargetCase{"engine_master_is_itself", false, RpcTarget::MasterClient, true, false},
                      TargetCase{"peer_all", true, RpcTarget::All, true, true},
                      TargetCase{"peer_others", true, RpcTarget::Others, true, true},
                      TargetCase{"peer_master", true, RpcTarget::MasterClient, true, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(NetFixture, ReceivedRpcsAreDeliveredBeforeTheFixedSteps) {
    EngineJoins();
    Peer& peer = PeerJoins("peer");
    const uint32_t id = peer.link->Instantiate("Test/Player", {}, {}, {});
    ASSERT_TRUE(RunUntil([&] { return Network::FindView(id) != nullptr; }));
    Probe* probe = Network::FindView(id)->GetComponent<Probe>();
    RunFor(50);  // the probe has started and runs fixed steps
    // Without a fixed step behind it the probe could not notice a late call, and the final check
    // would pass without proving anything.
    ASSERT_GE(probe->lastFixedFrame, 0);
    // Five calls give several chances to land on the wrong side of the fixed step, and a single
    // one that does sets the flag for good.
    for (int i = 0; i < 5; ++i) peer.link->Rpc(id, "Hello", RpcTarget::All, {});
    ASSERT_TRUE(RunUntil([&] { return probe->calls.size() == 5; }));
    EXPECT_FALSE(probe->rpcAfterFixedStep);
}

TEST_F(NetFixture, HandlerWithOtherArgumentsIsNotCalled) {
    EngineJoins();
    Peer& peer = PeerJoins("peer");
    const uint32_t id = peer.link->Instantiate("Test/Player", {}, {}, {});
    ASSERT_TRUE(RunUntil([&] { return Network::FindView(id) != nullptr; }));
    Probe* probe = Network::FindView(id)->GetComponent<Probe>();
    // Three calls that must not reach the handler: a wrong type, one argument too many and an
    // unknown method.
    peer.link->Rpc(id, "Count", RpcTarget::All, {std::string("not a number")});
    peer.link->Rpc(id, "Count", RpcTarget::All, {int32_t{1}, int32_t{2}});
    peer.link->Rpc(id, "Missing", RpcTarget::All, {});
    // The valid call goes last. Calls keep their order, so once it has run the three before it
    // have been dealt with, and no fixed wait is needed.
    peer.link->Rpc(id, "Count", RpcTarget::All, {int32_t{3}});
    ASSERT_TRUE(RunUntil([&] { return !probe->calls.empty(); }));
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Count(3)"});
}

// Values of one object's stream as the peer sees them: [sub-view, count, values...].
std::vector<int32_t> CountersIn(const std::vector<std::pair<uint32_t, Values>>& states, uint32_t id) {
    // Keeps arrival order, which the callers check.
    std::vector<int32_t> out;
    for (const auto& [view, values] : states) {
        // A probe streaming alone gives three values: {0, 1, 7} is sub-view 0, one value, counter
        // 7. Other objects and longer states, such as those with a pose, are passed over.
        if (view != id || values.size() != 3) continue;
        if (const auto* n = std::get_if<int32_t>(&values[2])) out.push_back(*n);
    }
    return out;
}

TEST_F(NetFixture, OwnerStreamsObservedStateInOrderAndOthersReadIt) {
    EngineJoins();
    Peer& peer = PeerJoins("peer");
    const Ref<GameObject> mine = Network::Instantiate("Test/Player", Vec3(0), math::Identity());
    const uint32_t myId = mine->GetComponent<NetworkView>()->ViewID();
    ASSERT_TRUE(RunUntil([&] { return CountersIn(peer.states, myId).size() >= 5; }));
    const auto seen = CountersIn(peer.states, myId);
    // Sorted alone would accept 4, 5, 5. The search for equal neighbours rules that out, so
    // together they demand strictly rising counters. Gaps are allowed, since 4, 6 passes both.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());  // no tick twice
    EXPECT_TRUE(ProbeOf(mine)->received.empty());  // the owner only writes

    const uint32_t id = peer.link->Instantiate("Test/Player", {}, {}, {});
    ASSERT_TRUE(RunUntil([&] { return Network::FindView(id) != nullptr; }));
    for (int32_t n = 1; n <= 6; ++n) {
        // Built by hand in the layout the probe reads: sub-view 0, one value, the counter. The
        // flush and the short run give each state its own delivery instead of one batch of six.
        peer.link->SendState(id, {uint8_t{0}, uint8_t{1}, n});
        peer.link->Flush();
        RunFor(20);
    }
    Probe* probe = Network::FindView(id)->GetComponent<Probe>();
    // Just the last state has to arrive. A run such as 1, 2, 5, 6 passes, because a newer state
    // makes the older ones obsolete, but one delivered out of order would break the sorting.
    ASSERT_TRUE(RunUntil([&] { return !probe->received.empty() && probe->received.back() == 6; }));
    EXPECT_TRUE(std::is_sorted(probe->received.begin(), probe->received.end()));
    EXPECT_EQ(probe->counter, 6);
}

TEST_F(NetFixture, AStillObjectIsNotStreamedEveryTick) {
    EngineJoins();
    Peer& peer = PeerJoins("peer");
    const Ref<GameObject> still = Network::Instantiate("Test/Still", Vec3(1, 0, 1), math::Identity());
    const uint32_t id = still->GetComponent<NetworkView>()->ViewID();
    // Counts the states the peer has recorded for this one object, so it can be asked again after
    // the move.
    auto ticks = [&] { return std::count_if(peer.states.begin(), peer.states.end(), [&](const auto& s) { return s.first == id; }); };
    RunFor(400);  // eight ticks at 20 Hz
    // The first pose is sent once. After that the ticks find nothing changed and stay silent.
    EXPECT_EQ(ticks(), 1);
    still->transform().SetPosition(Vec3(2, 0, 1));
    ASSERT_TRUE(RunUntil([&] { return ticks() == 2; }));
    // Index 2 is the first value behind the sub-view and the count, here the x of the position,
    // which has just moved from 1 to 2.
    EXPECT_EQ(peer.states.back().second[2], RpcArg(2.0f));
}

TEST_F(NetFixture, ASlowerViewStreamsEveryNthTick) {
    EngineJoins();
    Peer& peer = PeerJoins("peer");
    const Ref<GameObject> fast = Network::Instantiate("Test/Player", Vec3(0), math::Identity());
    const Ref<GameObject> slow = Network::Instantiate("Test/Player", Vec3(0), math::Identity());
    // Set on this instance after spawning, so both objects share a template and differ in nothing
    // but their rate.
    slow->GetComponent<NetworkView>()->TicksPerSend = 4;
    RunFor(50);
    // The owner's counter rises once per write, so the difference between two readings is the
    // number of sends in between. Reading both after a short run leaves the start-up out of the
    // measurement.
    const auto before = std::make_pair(ProbeOf(fast)->counter, ProbeOf(slow)->counter);
    RunFor(1000);
    const int fastTicks = ProbeOf(fast)->counter - before.first;
    const int slowTicks = ProbeOf(slow)->counter - before.second;
    EXPECT_GE(fastTicks, 12);  // about 20 in a second
    // With 20 fast ticks the slow view should send 5 times, and 5 * 4 is 20. The window may cut
    // off one slow send, giving 16, which the tolerance of 4.5 still accepts. Two missing sends
    // give 12 and fail.
    EXPECT_NEAR(slowTicks * 4.0, fastTicks, 4.5);
    EXPECT_FALSE(CountersIn(peer.states, slow->GetComponent<NetworkView>()->ViewID()).empty());
}

TEST_F(NetFixture, LateJoinerGetsEveryObjectInCreationOrderBeforeLaterTraffic) {
    // The raw client comes first and so creates the room and its objects before the engine client
    // exists there.
    Peer& master = PeerJoins("master");
    const uint32_t a = master.link->Instantiate("Test/Player", {1, 0, 0}, {0, 0, 0, 1}, {int32_t{1}});
    const uint32_t zone = master.link->InstantiateRoomObject("Test/Bot", {2, 0, 0}, {0, 0, 0, 1}, {});
    const uint32_t b = master.link->Instantiate("Test/Player", {3, 0, 0}, {0, 0, 0, 1}, {int32_t{2}});
    master.link->Destroy(a);
    // Gives the server time to take in the three spawns and the destroy, so that the engine client
    // really joins afterwards.
    RunFor(100);

    EngineJoins();
    // The first traffic after the join refers to the last object.
    master.link->Rpc(b, "Hello", RpcTarget::All, {});
    // The view has to be tested first, since it is null until the object has been built.
    ASSERT_TRUE(RunUntil([&] { return Network::FindView(b) && !Network::FindView(b)->GetComponent<Probe>()->calls.empty(); }));
    EXPECT_EQ(Network::FindView(a), nullptr);  // destroyed before the join: never built here
    ASSERT_NE(Network::FindView(zone), nullptr);
    EXPECT_TRUE(Network::FindView(zone)->IsRoomObject());
    // Bot root, bot head, player b; then the call.
    const std::vector<std::string> expected{
        fmt::format("awake:Test/Bot:{}", zone), fmt::format("awake:Test/Bot:{}", zone | (1u << 24)),
        fmt::format("awake:Test/Player:{}", b), fmt::format("Hello:{}", b)};
    // The peers are bare clients that build no components, so every journal entry comes from this
    // engine. The head's id is the root's with sub-view 1 in bit 24: a root id of 5 gives 5 +
    // 16777216 = 16777221.
    std::vector<std::string> journal;
    for (const auto& line : Probe::journal) {
        if (line.rfind("awake:", 0) == 0 || line.rfind("Hello:", 0) == 0) journal.push_back(line);
    }
    // Compared as a whole, so a wrong order, a second build of an object or a trace of the
    // destroyed one each fail.
    EXPECT_EQ(journal, expected);
}

TEST_F(NetFixture, MasterSwitchReachesComponentsAndHandsOverRoomObjects) {
    Peer& master = PeerJoins("master");
    const uint32_t zone = master.link->InstantiateRoomObject("Test/Player", {}, {}, {});
    EngineJoins();
    ASSERT_TRUE(RunUntil([&] { return Network::FindView(zone) != nullptr; }));
    // Kept across the switch on purpose: the same view must change hands, not be replaced by a new
    // object.
    NetworkView* view = Network::FindView(zone);
    Probe* probe = view->GetComponent<Probe>();
    RunFor(50);
    EXPECT_FALSE(Network::IsMasterClient());
    // A room object is run by the master, so it isn't this client's while another player holds
    // that role.
    EXPECT_FALSE(view->IsMine());

    master.link->LeaveRoom();
    // Sends the leave immediately instead of at the next step.
    master.link->Flush();
    ASSERT_TRUE(RunUntil([&] { return Network::IsMasterClient(); }));
    // A few more frames, so that the notices have reached the probe as well and not just the
    // facade's state.
    RunFor(20);
    // Searched for instead of compared with a full list, since the order of the two notices and
    // any others around them don't matter here.
    EXPECT_NE(std::find(probe->notices.begin(), probe->notices.end(), "master:engine"), probe->notices.end());
    EXPECT_NE(std::find(probe->notices.begin(), probe->notices.end(), "left:master"), probe->notices.end());
    EXPECT_TRUE(view->IsMine());  // the room object is run here now
    ASSERT_TRUE(Network::MasterClient().has_value());
    EXPECT_EQ(Network::MasterClient()->userId, "engine");
}

TEST_F(NetFixture, ALeaversObjectsStayAndTheMasterRunsThem) {
    EngineJoins();
    Peer& peer = PeerJoins("peer");
    const uint32_t theirs = peer.link->Instantiate("Test/Player", {}, {}, {});
    ASSERT_TRUE(RunUntil([&] { return Network::FindView(theirs) != nullptr; }));
    EXPECT_FALSE(Network::FindView(theirs)->IsMine());
    peer.link->LeaveRoom();
    peer.link->Flush();
    // The engine client joined first and is the master, so the shrinking player list is the sign
    // to wait for, not a change of master.
    ASSERT_TRUE(RunUntil([] { return Network::PlayerList().size() == 1; }));
    ASSERT_NE(Network::FindView(theirs), nullptr);  // the room keeps a leaver's objects
    // The creator is gone, so running the object falls to the master, and with it the right to
    // destroy it.
    EXPECT_TRUE(Network::FindView(theirs)->IsMine());
    EXPECT_TRUE(Network::DestroyById(theirs));
    EXPECT_EQ(Network::FindView(theirs), nullptr);
}

TEST_F(NetFixture, AHandlerMayDestroyItsObjectLeaveAndDisconnect) {
    // The other client is the master here, so Quit comes in over the network and runs while the
    // engine client is handling received traffic.
    Peer& master = PeerJoins("master");
    EngineJoins();
    const Ref<GameObject> mine = Network::Instantiate("Test/Player", Vec3(0), math::Identity());
    const uint32_t id = mine->GetComponent<NetworkView>()->ViewID();
    ASSERT_TRUE(RunUntil([&] { return !master.spawns.empty(); }));
    master.link->Rpc(id, "Quit", RpcTarget::All, {});  // the master tells everyone
    // This call may be waiting behind Quit when the handler destroys its object and disconnects.
    // It then has neither a view nor a connection left to go to.
    master.link->Rpc(id, "Hello", RpcTarget::All, {});  // and traffic that follows it
    // Both ends are checked: the reference empties when the object is really destroyed, and the
    // connection is down.
    ASSERT_TRUE(RunUntil([&] { return !mine && !Network::IsConnected(); }));
    ASSERT_TRUE(RunUntil([&] { return !master.despawns.empty(); }));
    // The destroy was followed at once by the leave and the disconnect, and must still have
    // reached the others, exactly once.
    EXPECT_EQ(master.despawns, std::vector<uint32_t>{id});
    EXPECT_FALSE(Network::InRoom());
}

TEST_F(NetFixture, ShuttingDownFromANoticeIsSafe) {
    // Not registered by hand: notices reach it through its RoomCallbacks base while it is alive.
    struct QuitOnEnter final : RoomCallbacks {
        bool fired = false;
        void OnPlayerEnteredRoom(const NetPlayer&) override {
            fired = true;
            // Runs in the middle of delivering a notice, so the code that called this handler
            // continues with the network already shut down.
            Network::Shutdown();
        }
    } quitter;
    EngineJoins();
    // Pumps engine frames itself, so the notice may already fire in here, before the wait below
    // begins.
    PeerJoins("peer");
    ASSERT_TRUE(RunUntil([&] { return quitter.fired; }));
    // More frames after the shutdown, to show that running them without a network does no harm.
    RunFor(50);
    EXPECT_FALSE(Network::IsConnected());
}

TEST_F(NetFixture, DestroyRemovesTheObjectEverywhere) {
    EngineJoins();
    Peer& peer = PeerJoins("peer");
    const Ref<GameObject> mine = Network::Instantiate("Test/Player", Vec3(0), math::Identity());
    const uint32_t myId = mine->GetComponent<NetworkView>()->ViewID();
    const uint32_t theirs = peer.link->Instantiate("Test/Player", {}, {}, {});
    ASSERT_TRUE(RunUntil([&] { return !peer.spawns.empty() && Network::FindView(theirs); }));
    // Holds a reference instead of the id, to see the object itself go and not merely its entry in
    // the view table.
    const Ref<GameObject> theirObject(&Network::FindView(theirs)->gameObject());

    Network::Destroy(*mine);
    // The id is forgotten at once, while the object lives on for a while, which is why the next
    // wait also asks for the reference to empty.
    EXPECT_EQ(Network::FindView(myId), nullptr);
    ASSERT_TRUE(RunUntil([&] { return !peer.despawns.empty() && !mine; }));
    EXPECT_EQ(peer.despawns, std::vector<uint32_t>{myId});

    peer.link->Destroy(theirs);
    ASSERT_TRUE(RunUntil([&] { return !theirObject; }));
    EXPECT_FALSE(Network::DestroyById(theirs));  // already gone: nothing to do
    EXPECT_EQ(Network::FindView(theirs), nullptr);
}

TEST_F(NetFixture, AnotherPlayersObjectIsNotDestroyedByANonMaster) {
    Peer& master = PeerJoins("master");
    const uint32_t theirs = master.link->Instantiate("Test/Player", {}, {}, {});
    EngineJoins();
    ASSERT_TRUE(RunUntil([&] { return Network::FindView(theirs) != nullptr; }));
    // The engine client is neither the owner nor the master, so this request must change nothing,
    // neither here nor at the others.
    Network::Destroy(*Network::FindView(theirs));
    // A refused destroy sends no signal to wait for, so time has to pass before the checks mean
    // anything.
    RunFor(200);
    EXPECT_NE(Network::FindView(theirs), nullptr);
    EXPECT_TRUE(master.link->Exists(theirs));
    EXPECT_TRUE(OnlyPeer(peers)->despawns.empty());
}

TEST_F(NetFixture, SubViewsCarryTheirOwnRpcsAndStreams) {
    EngineJoins();
    Peer& peer = PeerJoins("peer");
    const Ref<GameObject> bot = Network::InstantiateRoomObject("Test/Bot", Vec3(0), math::Identity());
    ASSERT_TRUE(bot);
    Transform* head = bot->transform().Find("Head");
    ASSERT_NE(head, nullptr);
    const NetworkView& rootView = *bot->GetComponent<NetworkView>();
    const NetworkView& headView = *head->gameObject().GetComponent<NetworkView>();
    // Each view has its own id for calls and lookups, while the root id tells which spawned object
    // it belongs to.
    EXPECT_NE(headView.ViewID(), rootView.ViewID());
    EXPECT_EQ(headView.RootViewID(), rootView.ViewID());
    EXPECT_EQ(Network::FindView(headView.ViewID()), &headView);

    Network::Rpc(headView, "Hello", RpcTarget::All);
    // The call runs at once on the sender, so no frame is needed before looking. The root's probe
    // stays empty, though it has a Hello of its own.
    EXPECT_EQ(head->gameObject().GetComponent<Probe>()->calls.size(), 1u);
    EXPECT_TRUE(bot->GetComponent<Probe>()->calls.empty());

    // A peer's call to the head of its own bot reaches the head only.
    const uint32_t peerBot = peer.link->Instantiate("Test/Bot", {}, {}, {});
    ASSERT_TRUE(RunUntil([&] { return Network::FindView(peerBot) != nullptr; }));
    // On the wire a call names the root's id and puts the sub-view in front of the method, so @1/
    // stands for the first view below the root.
    peer.link->Rpc(peerBot, "@1/Hello", RpcTarget::All, {});
    // The engine side has one id for the same view, the root id with the sub-view number from bit
    // 24 upwards.
    NetworkView* remoteHead = Network::FindView(peerBot | (1u << 24));
    ASSERT_NE(remoteHead, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !remoteHead->GetComponent<Probe>()->calls.empty(); }));
    EXPECT_TRUE(Network::FindView(peerBot)->GetComponent<Probe>()->calls.empty());

    // The head's pose streams as sub-view 1: position, rotation, scale.
    head->SetPosition(Vec3(5, 0, 6));
    // Twelve values: sub-view, count, three for position, four for rotation and three for scale.
    // Index 2 is x and index 4 is z. States sent before the move carry the old pose and are
    // skipped by the comparison.
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& [id, values] : peer.states) {
            if (id == rootView.ViewID() && values.size() == 12 && values[0] == RpcArg(uint8_t{1}) &&
                values[2] == RpcArg(5.0f) && values[4] == RpcArg(6.0f))
                return true;
        }
        return false;
    }));
}

TEST_F(NetFixture, OneViewStreamsItsObjectsStateAndAChildsPoseInOrder) {
    EngineJoins();
    Peer& peer = PeerJoins("peer");
    const Ref<GameObject> mine = Network::Instantiate("Test/Synced", Vec3(0), math::Identity());
    Transform* sync = mine->transform().Find("Sync");
    ASSERT_NE(sync, nullptr);
    EXPECT_TRUE(sync->gameObject().GetComponent<TransformView>()->IsMine());  // the parent's view
    sync->SetPosition(Vec3(7, 0, 8));
    const uint32_t myId = mine->GetComponent<NetworkView>()->ViewID();
    // Thirteen values: sub-view and count, then 1 + 3 + 4 + 3 = 11. The counter sits in front
    // because the probe was observed first, which moves x to index 3 and z to index 5.
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& [id, values] : peer.states) {
            // [view 0, 11 values: counter, position, rotation, scale]
            if (id == myId && values.size() == 13 && values[1] == RpcArg(uint8_t{11}) &&
                std::holds_alternative<int32_t>(values[2]) && values[3] == RpcArg(7.0f) && values[5] == RpcArg(8.0f))
                return true;
        }
        return false;
    }));

    // Read back on this client from the peer's object, in the same order.
    const uint32_t id = peer.link->Instantiate("Test/Synced", {}, {}, {});
    ASSERT_TRUE(RunUntil([&] { return Network::FindView(id) != nullptr; }));
    NetworkView* theirs = Network::FindView(id);
    // The observed components read in the order in which they were registered and nothing in the
    // data names them, so the counter has to come before the pose or each would read the other's
    // values.
    peer.link->SendState(id, {uint8_t{0}, uint8_t{11}, int32_t{42}, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                              1.0f, 1.0f, 1.0f});
    // The pose is checked right after the counter without another frame, since both come from the
    // same state.
    ASSERT_TRUE(RunUntil([&] { return theirs->GetComponent<Probe>()->counter == 42; }));
    EXPECT_EQ(theirs->transform().Find("Sync")->position(), Vec3(1, 2, 3));
}

TEST_F(NetFixture, TrafficForUnknownViewsIsDroppedAndLoggedOnce) {
    EngineJoins();
    Peer& peer = PeerJoins("peer");
    // A template this client does not have: the object is never built here.
    const uint32_t id = peer.link->Instantiate("Nowhere/Thing", {}, {}, {});
    for (int i = 0; i < 3; ++i) peer.link->Rpc(id, "Hello", RpcTarget::All, {});
    // Sent after the calls to the unknown object. Once its own call has run, the earlier traffic
    // has been handled and the log can be searched.
    const uint32_t known = peer.link->Instantiate("Test/Player", {}, {}, {});
    peer.link->Rpc(known, "Hello", RpcTarget::All, {});
    ASSERT_TRUE(RunUntil([&] { return Network::FindView(known) && !Network::FindView(known)->GetComponent<Probe>()->calls.empty(); }));
    int dropped = 0;
    // The id is part of the text searched for, so complaints about other views don't count. Three
    // dropped calls must leave one line.
    for (const auto& line : sa::log::Recent(200)) {
        if (line.find(fmt::format("unknown view id {}", id)) != std::string::npos) ++dropped;
    }
    EXPECT_EQ(dropped, 1);
    // Traffic that can't be delivered must not cost the client its place in the room.
    EXPECT_TRUE(Network::InRoom());
}

TEST_F(NetFixture, SpawnOnJoinSpawnsThePlayersObjectOncePerRoom) {
    // Has to exist before the join, because it acts on the notice of having joined.
    GameObject& spawner = GameObject::Create("Spawner");
    auto& spawn = spawner.AddComponent<SpawnOnJoin>();
    spawn.TemplatePath = "Test/Player";
    spawn.Position = Vec3(0, 0, 3);
    EngineJoins();
    // Looked at without another frame: the object is there as soon as the client counts as being
    // in the room.
    ASSERT_TRUE(spawn.Spawned());
    Peer& peer = PeerJoins("peer");
    // The peer's arrival is a notice on the engine client too. The wait would reveal a second
    // spawn caused by it.
    RunFor(200);
    ASSERT_EQ(peer.spawns.size(), 1u);  // replayed to the newcomer, once
    EXPECT_EQ(peer.spawns[0].templatePath, "Test/Player");
    EXPECT_EQ(peer.spawns[0].position.z, 3.0f);
}

TEST_F(NetFixture, PlayersGetDistinctLowestFreeNumbers) {
    EngineJoins();
    Peer& a = PeerJoins("a");
    Peer& b = PeerJoins("b");
    // The numbers are worked out from this client's view of the room, so it must know all three
    // players first.
    ASSERT_TRUE(RunUntil([&] { return Network::PlayerList().size() == 3; }));
    // Numbers follow the order of joining from zero: engine 0, a 1, b 2.
    EXPECT_EQ(PlayerNumbering::Of(Network::LocalPlayer()), 0);
    EXPECT_EQ(PlayerNumbering::OfActor(a.link->LocalPlayer().actorNumber), 1);
    EXPECT_EQ(PlayerNumbering::OfActor(b.link->LocalPlayer().actorNumber), 2);
    a.link->LeaveRoom();
    a.link->Flush();
    ASSERT_TRUE(RunUntil([&] { return Network::PlayerList().size() == 2; }));
    // With 0 and 2 still in use, c gets 1 and not 3, and b keeps its number. Colours or seats tied
    // to a number therefore don't shift when somebody leaves.
    Peer& c = PeerJoins("c");
    ASSERT_TRUE(RunUntil([&] { return Network::PlayerList().size() == 3; }));
    EXPECT_EQ(PlayerNumbering::OfActor(c.link->LocalPlayer().actorNumber), 1);  // the freed number
    // An actor who isn't in the room has no number, and -1 can't be mistaken for one since they
    // start at zero.
    EXPECT_EQ(PlayerNumbering::OfActor(12345), -1);
}

TEST_F(NetFixture, TheDriverReportsTheRoomAndTheObjects) {
    // The commands live longer than one test, so they are registered only if they aren't there
    // yet.
    if (!DriverCommands::Has("net.views")) NetworkDriverCommands::Register();
    EngineJoins();
    Peer& peer = PeerJoins("peer");
    const uint32_t theirs = peer.link->Instantiate("Test/Player", {4, 0, -2}, {0, 0, 0, 1}, {});
    // The object and the player list are waited for separately, as the driver reports both and
    // neither implies the other.
    ASSERT_TRUE(RunUntil([&] { return Network::FindView(theirs) != nullptr && Network::PlayerList().size() == 2; }));
    Driver driver;
    const auto status = nlohmann::json::parse(driver.Handle(R"({"cmd":"net.status"})"));
    EXPECT_TRUE(status.at("ok").get<bool>());
    EXPECT_TRUE(status.at("in_room").get<bool>());
    EXPECT_TRUE(status.at("master").get<bool>());
    // Counts spawned objects, not players: the engine client is in the room but has created
    // nothing.
    EXPECT_EQ(status.at("objects"), 1);
    ASSERT_EQ(status.at("players").size(), 2u);
    // The engine client joined first, so the peer is the second entry.
    EXPECT_EQ(status.at("players")[1].at("user_id"), "peer");
    const auto views = nlohmann::json::parse(driver.Handle(R"({"cmd":"net.views"})"));
    ASSERT_EQ(views.at("views").size(), 1u);
    EXPECT_EQ(views.at("views")[0].at("view"), theirs);
    EXPECT_EQ(views.at("views")[0].at("owner"), "peer");
    EXPECT_EQ(views.at("views")[0].at("runner"), "peer");
    // These coordinates are exact in binary, so they can be compared without a tolerance even
    // after passing through text.
    EXPECT_EQ(views.at("views")[0].at("position"), nlohmann::json::array({4.0, 0.0, -2.0}));
    EXPECT_FALSE(views.at("views")[0].at("mine").get<bool>());
}

TEST_F(NetFixture, LeavingTheRoomDropsThisClientsCopies) {
    EngineJoins();
    Peer& peer = PeerJoins("peer");
    const uint32_t theirs = peer.link->Instantiate("Test/Player", {}, {}, {});
    ASSERT_TRUE(RunUntil([&] { return Network::FindView(theirs) != nullptr; }));
    // The view can't be looked up once it is dropped, so the reference is taken while the client
    // is still in the room.
    const Ref<GameObject> copy(&Network::FindView(theirs)->gameObject());
    Network::LeaveRoom();
    ASSERT_TRUE(RunUntil([&] { return !copy; }));
    // Leaving removes the local copy without destroying the object in the room, where its owner is
    // still present.
    EXPECT_TRUE(peer.link->Exists(theirs));  // the room keeps it
}

}  // namespace
}  // namespace sa::testing
