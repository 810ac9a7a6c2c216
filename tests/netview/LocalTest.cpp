// The replication pieces that need no second client: state streams, RPC tables, room notices,
// pose smoothing, and the program's local rooms service.
#include "NetTestHarness.h"
#include "services/host/LocalServices.h"

namespace sa::testing {
namespace {

// Exercises the replication layer inside one process, from single value streams up to a full
// connect, join and leave against the local service. The stream tests need no engine, while those
// on LocalFixture start and end with the engine and network cleared. Probe writes down each
// handler call and room notice as a string, and the tests compare those lists, so order and number
// are checked along with content. Nothing moves on by itself: a test runs frames to advance
// smoothing or to let network events arrive.
TEST(StateStreamTest, OneSerializeWritesAndReadsTheSameOrder) {
    bool dead = true, boosting = false;
    float speed = 7.5f;
    Vec3 at(1, 2, 3);
    std::string name = "x";
    StateStream out;
    out.Serialize(dead, boosting, speed, at, name);
    // Values are counted one by one, and a vector is three of them: two bools, one float, three
    // for the Vec3 and one string make 7.
    ASSERT_EQ(out.Count(), 7u);

    bool d = false, b = true;
    float s = 0;
    Vec3 p(0);
    std::string n;
    StateStream in(out.Values());
    // A stream built from values reads, so the same call that wrote now fills its arguments. Each
    // target starts out different from what was written, so one left untouched would show up in
    // the comparison.
    in.Serialize(d, b, s, p, n);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(std::tie(d, b, s, p, n), std::tie(dead, boosting, speed, at, name));
}

TEST(StateStreamTest, AMismatchLeavesTheValueAndMarksTheStream) {
    StateStream in(RpcArgs{int32_t{3}});
    float f = 9.0f;
    int32_t i = 1, j = 2;
    in.Serialize(f);   // wrong type
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(f, 9.0f);
    StateStream shortStream(RpcArgs{int32_t{3}});
    // The single int would fit i, yet i must keep its 1: a call takes all of its values or none,
    // so a short stream cannot leave an object half updated.
    shortStream.Serialize(i, j);  // one value too few: neither is taken
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 2);
    EXPECT_TRUE(shortStream.Failed());
}

// Reads after a mismatch take nothing, even values of the right kind: they are out of step.
TEST(StateStreamTest, AFailedStreamReadsNothingMore) {
    StateStream in(RpcArgs{4.0f, int32_t{7}, true});
    int32_t i = 1;
    bool b = false;
    // Nine rather than zero, so that a failed read which cleared the vector would be caught as
    // well as one that filled it.
    Vec3 v(9);
    in.Serialize(i);  // a float where an int belongs
    in.Serialize(b);
    in.Serialize(v);
    EXPECT_EQ(i, 1);
    EXPECT_FALSE(b);
    EXPECT_EQ(v, Vec3(9));
    EXPECT_TRUE(in.Failed());
}

class LocalFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Network is reached through static calls, so its state would outlive a test; clearing it
        // here as well as in TearDown also covers what tests outside this fixture left behind.
        Engine::Reset();
        Network::Shutdown();
    }
    void TearDown() override {
        Network::Shutdown();
        Engine::Reset();
    }
};

// Argument lists against Probe's handlers: whether the handler runs.
struct RpcArgsCase {
    const char* name;
    const char* method;
    RpcArgs args;
    // The exact entries expected in the probe's call list; empty means the arguments must be
    // refused.
    std::vector<std::string> calls;
};

class RpcTableTest : public LocalFixture, public ::testing::WithParamInterface<RpcArgsCase> {};

TEST_P(RpcTableTest, UnpacksPositionalArgumentsOrRefusesThem) {
    const RpcArgsCase& c = GetParam();
    GameObject& go = GameObject::Create("P");
    Probe& probe = go.AddComponent<Probe>();
    RpcInfo info;
    info.Sender.userId = "u1";
    // Without this flag a refusal case would pass even if its method were absent from the table,
    // since nothing would be invoked and no calls are expected.
    bool found = false;
    for (const RpcEntry& e : probe.Rpcs()) {
        if (e.name != c.method) continue;
        found = true;
        // The return value must agree with what happened: true when the handler ran, false when
        // the arguments were refused. The call list compared below shows that a refused handler
        // was not entered.
        EXPECT_EQ(e.invoke(probe, c.args, info), !c.calls.empty()) << c.name;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(probe.calls, c.calls) << c.name;
}

// Kinds must match exactly, with no widening: 4 as an int32_t gives "Count(4)", while 4 as a
// uint8_t or 4.0f is refused. The sender is not counted as an argument, so Hello accepts an empty
// list and still reports u1.
INSTANTIATE_TEST_SUITE_P(
    All, RpcTableTest,
    ::testing::Values(
        RpcArgsCase{"all_five_types", "Ping", {true, uint8_t{255}, int32_t{-1}, 0.25f, std::string("é")},
                    {"Ping(true,255,-1,0.25,é) from u1"}},
        RpcArgsCase{"no_args_with_sender", "Hello", {}, {"Hello from u1"}},
        RpcArgsCase{"no_sender_param", "Count", {int32_t{4}}, {"Count(4)"}},
        RpcArgsCase{"byte_for_int", "Count", {uint8_t{4}}, {}},
        RpcArgsCase{"float_for_int", "Count", {4.0f}, {}},
        RpcArgsCase{"too_many", "Hello", {true}, {}},
        RpcArgsCase{"too_few", "Ping", {true, uint8_t{1}}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LocalFixture, RoomNoticesReachOnlyLiveActiveEnabledComponents) {
    GameObject& a = GameObject::Create("A");
    Probe& live = a.AddComponent<Probe>();
    GameObject& b = GameObject::Create("B");
    Probe& disabled = b.AddComponent<Probe>();
    disabled.SetEnabled(false);
    GameObject& c = GameObject::Create("C");
    Probe& inactive = c.AddComponent<Probe>();
    c.SetActive(false);
    Templates::Register("Only/Template", [](GameObject& root) { root.AddComponent<Probe>(); });
    // Loading gives an object with a Probe of its own, which must stay deaf to notices because it
    // is a pattern for copies and not part of the scene.
    const Ref<GameObject> templ = Templates::Load("Only/Template");
    GameObject& d = GameObject::Create("D");
    // No reference to this probe is kept, because it may not be read once its object is destroyed;
    // the notice just has to get past it.
    d.AddComponent<Probe>();
    Destroy(&d);
    FrameLoop::RunFrame();

    NetPlayer p;
    p.userId = "x";
    netview::NotifyRoomCallbacks("OnPlayerEnteredRoom", [&](RoomCallbacks& t) { t.OnPlayerEnteredRoom(p); });
    EXPECT_EQ(live.notices, std::vector<std::string>{"entered:x"});
    EXPECT_TRUE(disabled.notices.empty());
    EXPECT_TRUE(inactive.notices.empty());
    EXPECT_TRUE(templ->GetComponent<Probe>()->notices.empty());
}

TEST_F(LocalFixture, ATargetThatThrowsDoesNotStopTheOthers) {
    // A bare RoomCallbacks with no game object behind it, created before the probe. The probe must
    // still hear its notice, so an exception has to be contained at the target that raised it.
    struct Thrower : RoomCallbacks {
        void OnJoinedRoom() override { throw std::runtime_error("boom"); }
    } thrower;
    GameObject& a = GameObject::Create("A");
    Probe& after = a.AddComponent<Probe>();
    FrameLoop::RunFrame();
    netview::NotifyRoomCallbacks("OnJoinedRoom", [](RoomCallbacks& t) { t.OnJoinedRoom(); });
    EXPECT_EQ(after.notices, std::vector<std::string>{"joined"});
}

// Builds the stream a remote TransformView would receive: position, rotation, scale, in that
// order. The copies are needed because Serialize also reads and so takes arguments it can change.
// The written values are wrapped in a new stream since the writer itself is not in reading mode.
StateStream Pose(const Vec3& p, const Quat& q, const Vec3& s) {
    Vec3 pp = p, ss = s;
    Quat qq = q;
    StateStream w;
    w.Serialize(pp, qq, ss);
    return StateStream(w.Values());
}

TEST_F(LocalFixture, TransformViewTakesTheFirstPoseAndGlidesToLaterOnesWithinATick) {
    Time::UseFixedStep(0.01);
    GameObject& go = GameObject::Create("Remote");
    auto& view = go.AddComponent<TransformView>();
    FrameLoop::RunFrame();

    StateStream first = Pose(Vec3(1, 0, 1), math::Euler(0, 90, 0), Vec3(2));
    view.OnSerializeView(first);
    EXPECT_EQ(go.transform().position(), Vec3(1, 0, 1));  // the first pose is taken at once
    EXPECT_EQ(go.transform().localScale(), Vec3(2));

    StateStream next = Pose(Vec3(2, 0, 1), math::Euler(0, 90, 0), Vec3(2));
    view.OnSerializeView(next);
    // Receiving a later pose only sets the goal; the object moves when frames run.
    EXPECT_EQ(go.transform().position(), Vec3(1, 0, 1));
    FrameLoop::RunFrames(2);  // 0.02 s of the 0.05 s tick at 20 Hz
    // Two of the five steps in a tick are done, so x is 1 + (2 - 1) * 0.02 / 0.05 = 1.4. After
    // three more it reaches 2, and further frames must not carry it past the goal.
    EXPECT_NEAR(go.transform().position().x, 1.4f, 1e-4f);
    FrameLoop::RunFrames(3);
    EXPECT_NEAR(go.transform().position().x, 2.0f, 1e-4f);
    FrameLoop::RunFrames(3);  // and stays there
    EXPECT_NEAR(go.transform().position().x, 2.0f, 1e-4f);

    StateStream jump = Pose(Vec3(100, 0, 1), math::Euler(0, 90, 0), Vec3(2));
    view.OnSerializeView(jump);  // beyond TeleportDistance
    EXPECT_EQ(go.transform().position(), Vec3(100, 0, 1));
}

TEST_F(LocalFixture, TransformViewTurnsTowardTheReceivedRotation) {
    Time::UseFixedStep(0.01);
    GameObject& go = GameObject::Create("Remote");
    auto& view = go.AddComponent<TransformView>();
    FrameLoop::RunFrame();
    StateStream first = Pose(Vec3(0), math::Identity(), Vec3(1));
    view.OnSerializeView(first);
    StateStream turned = Pose(Vec3(0), math::Euler(0, 90, 0), Vec3(1));
    view.OnSerializeView(turned);
    FrameLoop::RunFrames(2);
    // The turn runs at the same pace as the move: 0.02 s of a 0.05 s tick is 0.4 of 90 degrees,
    // which is 36. The four frames after that go one step beyond the tick, so they also check that
    // the turn stops at its goal.
    EXPECT_NEAR(math::Angle(go.transform().rotation(), math::Identity()), 36.0f, 0.5f);
    FrameLoop::RunFrames(4);
    EXPECT_NEAR(math::Angle(go.transform().rotation(), math::Euler(0, 90, 0)), 0.0f, 0.5f);
}

// Runs a frame before each check, so even a condition that already holds costs one frame. The
// limit is wall-clock time, whatever step the engine clock uses, and the short sleep leaves other
// threads room to work. The condition is tested once more after the deadline.
bool RunUntilLocal(const std::function<bool()>& done, int timeoutMs = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        FrameLoop::RunFrame();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return done();
}

TEST_F(LocalFixture, WithNoServerConfiguredASinglePlayerGetsARoomInThisProcess) {
    LocalServices local;
    ASSERT_TRUE(local.Start(1, false));
    Network::Configure(DeploymentSettings::Parse(""));
    Network::SetGameVersion("1.2");
    GameObject& go = GameObject::Create("Listener");
    Probe& probe = go.AddComponent<Probe>();
    ASSERT_TRUE(Network::ConnectUsingSettings());
    EXPECT_EQ(Network::ServerAddress(), "in-process");
    ASSERT_TRUE(RunUntilLocal([] { return Network::IsConnected(); }));
    // The room entry's way in: a random room first, and a new one when none is open.
    Network::JoinRandomRoom();
    // The two notices are "connected" and "randomFailed"; a room is created only after the random
    // join has been turned down.
    ASSERT_TRUE(RunUntilLocal([&] { return probe.notices.size() == 2; }));
    Network::CreateRoom(NetRoomOptions{});
    ASSERT_TRUE(RunUntilLocal([] { return Network::InRoom(); }));
    EXPECT_TRUE(Network::IsMasterClient());
    EXPECT_EQ(probe.notices, (std::vector<std::string>{"connected", "randomFailed", "joined"}));
    ASSERT_TRUE(Network::CurrentRoom().has_value());
    EXPECT_FALSE(Network::CurrentRoom()->name.empty());

    Network::Disconnect();
    ASSERT_TRUE(RunUntilLocal([&] { return probe.notices.size() == 4; }));
    // The cause is named, whatever the rooms client calls it.
    EXPECT_EQ(probe.notices.back().rfind("disconnected:", 0), 0u);
    EXPECT_GT(probe.notices.back().size(), std::string("disconnected:").size());
    EXPECT_FALSE(Network::IsConnected());
}

// The client library starts no service of its own: that is the program's choice.
TEST_F(LocalFixture, WithNoServerAndNoLocalServiceNothingConnects) {
    Network::Configure(DeploymentSettings::Parse(""));
    // The refusal is the return value itself, so no frames are needed and the reason can be read
    // straight away.
    EXPECT_FALSE(Network::ConnectUsingSettings());
    EXPECT_FALSE(Network::IsConnected());
    EXPECT_FALSE(Network::EmbeddedChat());
    EXPECT_FALSE(Network::EntryFailure().empty());
}

// (An empty app id is sent as it is: a server in open local mode takes it, any other refuses it.)
TEST_F(LocalFixture, AServerAddressThatIsNoAddressFailsAtOnceAndSaysWhy) {
    Network::Configure(DeploymentSettings::Parse("[rooms]\naddress = \"no-port-here\"\napp_id = \"a\"\n"));
    EXPECT_FALSE(Network::ConnectUsingSettings());
    EXPECT_FALSE(Network::IsConnected());
    EXPECT_EQ(Network::EntryFailure(), "cannot connect to the rooms service at no-port-here");
}

TEST_F(LocalFixture, CallsOutsideARoomAreRefusedWithoutEffect) {
    // Registered so that the name is known and the calls below can fail only for want of a room.
    Templates::Register("Test/Lone", [](GameObject& root) { root.AddComponent<NetworkView>(); });
    EXPECT_FALSE(Network::Instantiate("Test/Lone", Vec3(0), math::Identity()));
    EXPECT_FALSE(Network::InstantiateRoomObject("Test/Lone", Vec3(0), math::Identity()));
    GameObject& go = GameObject::Create("Plain");
    auto& view = go.AddComponent<NetworkView>();
    EXPECT_FALSE(view.IsBound());
    EXPECT_FALSE(view.IsMine());
    view.RPC("Hello", RpcTarget::All);  // logged, nothing else
    Network::Destroy(go);
    // A destruction put off to the end of a frame would take effect here, so the object still
    // being active afterwards shows that the request was dropped.
    FrameLoop::RunFrame();
    EXPECT_TRUE(go.activeSelf());
    // Outside a room the local player has no number, which is reported as -1.
    EXPECT_EQ(PlayerNumbering::Of(Network::LocalPlayer()), -1);
}

}  // namespace
}  // namespace sa::testing
