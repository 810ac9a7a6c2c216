// Head contacts in rule order: food, obstacles, other snakes' bodies; and the death that follows.
#include "MatchFixture.h"
#include "arena/GameOverPanel.h"
#include "platform/visuals.h"
#include "world/BotSnake.h"

namespace sa::test {
namespace {

// Feeds contacts and network messages to snakes in a match joined over the wire, then checks both
// the local result and what a peer client received. Contact tests hand a collider straight to the
// head's trigger handler, so its effects on counters and body can be read on the next line;
// destroying objects and sending to peers needs frames to run first. Later groups speak as a peer
// and wait until the local side has reacted. Food count, scatter and removal counters are static,
// so tests set them or compare with a value taken before the step.
class SnakeHeadOverWireTest : public MatchOverWireTest {
protected:
    void SetUp() override {
        MatchOverWireTest::SetUp();
        JoinRoomOverWire();
        gm = &MakeGameManager();
        MakeFieldCount();
        FrameLoop::RunFrame();
    }
    // A food piece as the master spawns it (a room object with a view id).
    GameObject& SpawnFood(const Vec3 at = Vec3{40.0f, 0.0f, 40.0f}) {
        Ref<GameObject> piece = Network::InstantiateRoomObject("Apple", at, math::Identity());
        // Raised by hand because the piece is instantiated directly here. The eating test's
        // expected count of 0 afterwards rests on this one.
        FoodMaster::FoodCount += 1;
        return *piece;
    }
    // Runs the contact synchronously, with no physics step. The collider is dereferenced
    // unchecked, so `other` must carry one.
    static void Touch(SnakeHead& head, GameObject& other) { head.OnTriggerEnter(*other.GetComponent<Collider>()); }

    GameManager* gm = nullptr;
};

TEST_F(SnakeHeadOverWireTest, EatingGrowsTheSnakeCountsThePieceAndTheMasterRemovesIt) {
    Snake s = MakeSnake(*gm, 1, 15);
    FrameLoop::RunFrame();
    GameObject& piece = SpawnFood();
    // The id is taken before the touch, because the piece is gone a frame later and its reference
    // can't be used then.
    const std::uint32_t pieceId = piece.GetComponent<NetworkView>()->ViewID();
    Touch(*s.head, piece);
    // No frame has run since the touch, so these changes belong to the contact itself: 15 entries
    // become 16, and one piece is worth 1 mass, 2 score and 5 experience.
    EXPECT_EQ(s.body->BodyParts.size(), 16u);
    EXPECT_EQ(FoodMaster::FoodCount, 0);
    EXPECT_EQ(gm->mass, 1);
    EXPECT_EQ(gm->score, 2);
    EXPECT_EQ(gm->sessionExp, 5);
    EXPECT_EQ(DataManager::CurrentExp(), 5);
    EXPECT_EQ(gm->massText->text(), "Mass: 1");
    FrameLoop::RunFrame();
    EXPECT_EQ(Network::FindView(pieceId), nullptr) << "the master destroyed the eaten piece";
}

TEST_F(SnakeHeadOverWireTest, TwoPiecesCloseTogetherBothCountButOnlyTheFirstStartsAWave) {
    Snake s = MakeSnake(*gm, 1, 15);
    // Clears any cooldown left from building the snake, so the first piece is free to start the
    // wave.
    s.body->timeTillCanPlayEatAnimation = 0.0f;
    Touch(*s.head, SpawnFood());
    EXPECT_TRUE(s.body->animator->GetBool("morti"));
    EXPECT_FLOAT_EQ(s.body->timeTillCanPlayEatAnimation, 0.5f);
    // 0.3 s is less than the 0.5 s cooldown, so about 0.2 s is left when the second piece is
    // touched.
    RunSeconds(0.3);
    const float cooldown = s.body->timeTillCanPlayEatAnimation;
    Touch(*s.head, SpawnFood({41.0f, 0.0f, 40.0f}));
    // A second wave would have put the timer back to 0.5, so an unchanged value shows that none
    // began.
    EXPECT_FLOAT_EQ(s.body->timeTillCanPlayEatAnimation, cooldown) << "no second wave inside the cooldown";
    EXPECT_EQ(gm->mass, 2);
    EXPECT_EQ(gm->score, 4);
    EXPECT_EQ(gm->sessionExp, 10);
    // Together with the earlier 0.3 s this is 1.8 s after the first piece, past the wave's end.
    RunSeconds(1.5);
    EXPECT_FALSE(s.body->animator->GetBool("morti")) << "the wave ends about 1.4 s after it began";
}

TEST_F(SnakeHeadOverWireTest, AnotherPlayersSnakeEatingPlaysItsWaveHereAndChangesNoCounter) {
    // The second argument picks the owner: 1 is this client, 2 the other player.
    Snake remote = MakeSnake(*gm, 2, 15);
    remote.body->timeTillCanPlayEatAnimation = 0.0f;
    Touch(*remote.head, SpawnFood());
    EXPECT_TRUE(remote.body->animator->GetBool("morti"));
    EXPECT_EQ(gm->mass, 0);
    EXPECT_EQ(gm->score, 0);
    EXPECT_EQ(remote.body->BodyParts.size(), 15u) << "its growth comes with its owner's message";
}

// Contacts with bodies: the touched thing, whether the snakes are ready, and the outcome.
struct BodyCase {
    const char* what;
    bool otherReady;
    bool selfReady;
    bool expectDeath;
};

// Each case gets a fresh pair of snakes, and the flags are set after building so that they hold
// when the touch comes. With either flag false the head passes through the other body unharmed.
TEST_F(SnakeHeadOverWireTest, OtherBodiesKillOnlyWhenBothSnakesAreReady) {
    const BodyCase cases[] = {
        {"another human still hidden", false, true, false},
        {"this snake not ready", true, false, false},
        {"another human, both ready", true, true, true},  // last: the death ends this client's match
    };
    for (const BodyCase& c : cases) {
        Snake self = MakeSnake(*gm, 1, 15);
        Snake other = MakeSnake(*gm, 2, 15, Vec3{20.0f, 0.0f, 0.0f});
        other.body->SetIsReady(c.otherReady);
        self.body->SetIsReady(c.selfReady);
        // Entry 0 is the head, so entry 5 is a plain body part of the other snake.
        Touch(*self.head, other.body->BodyParts[5]->gameObject());
        EXPECT_EQ(self.control->IsDead, c.expectDeath) << c.what;
    }
}

TEST_F(SnakeHeadOverWireTest, OwnBodyDoesNothingAndABotsBodyKillsWhateverItsState) {
    Snake self = MakeSnake(*gm, 1, 15);
    // The same head survives this touch of its own part, so the later death can come only from the
    // bot's part.
    Touch(*self.head, self.body->BodyParts[3]->gameObject());
    EXPECT_FALSE(self.control->IsDead);
    // A bot body part: "Enemy" under a root that carries a BotSnake.
    GameObject& bot = GameObject::Create("Bot");
    bot.AddComponent<BotSnake>();
    GameObject& part = MakeTouchable("Enemy");
    // The part has to hang under the bot before the touch, so that the contact is with a bot's
    // body and not with a loose object.
    part.transform().SetParent(&bot.transform(), true);
    Touch(*self.head, part);
    EXPECT_TRUE(self.control->IsDead);
}

TEST_F(SnakeHeadOverWireTest, ANewSnakeIsSparedWhileItsGraceLasts) {
    Snake self = MakeSnake(*gm, 1, 15);
    // The grace is counted in seconds and set by hand, so the first touch falls inside it.
    self.head->timeTillCanDie = 8.0f;
    Touch(*self.head, MakeTouchable("Obstacle"));
    EXPECT_FALSE(self.control->IsDead);
    // Slightly more than the 8 s grace, so that rounding to whole frames can't leave a remainder
    // on the timer.
    RunSeconds(8.1);
    Touch(*self.head, MakeTouchable("Obstacle"));
    EXPECT_TRUE(self.control->IsDead);
}

TEST_F(SnakeHeadOverWireTest, FoodWinsOverEverythingElseAndUnknownTagsDoNothing) {
    Snake self = MakeSnake(*gm, 1, 15);
    // Neither tag matches a contact that kills or feeds, so the snake lives and the mass stays at
    // 0.
    Touch(*self.head, MakeTouchable("Char"));
    Touch(*self.head, MakeTouchable("Untagged"));
    EXPECT_FALSE(self.control->IsDead);
    EXPECT_EQ(gm->mass, 0);
}

TEST_F(SnakeHeadOverWireTest, ADeathLeavesOnePiecePerEntryOnTheFloorAndEndsTheMatchHere) {
    GameObject& panelObject = GameObject::Create("GameOverPanel");
    // The panel has to be assigned before the death, which is expected to switch it on.
    gm->gameOverPanel = Ref<GameOverPanel>(panelObject.AddComponent<GameOverPanel>());
    Snake self = MakeSnake(*gm, 1, 40, Vec3{5.0f, 2.0f, 5.0f});
    WirePeer& other = Other();  // stays in the room, where the pieces are
    FrameLoop::RunFrame();
    RunSeconds(1.0);
    // The positions are copied by value because the death destroys the controller and the match
    // objects can't be asked afterwards.
    std::vector<Vec3> entries;
    for (const Ref<Transform>& part : self.body->BodyParts) entries.push_back(part->position());
    ASSERT_EQ(entries.size(), 40u);
    gm->kills = 3;
    gm->score = 40;
    gm->sessionExp = 100;
    // The log may already hold such a line, so the test compares counts: exactly one more is
    // expected after the death. The three distinct values set above show that each lands in its
    // own place.
    const int logged = LogCount("################# kills=3 score=40 sessionExp=100 #################");
    const std::size_t spawnsBefore = other.spawns.size();
    Touch(*self.head, MakeTouchable("Obstacle"));
    // The pieces are counted at the peer, which stays in the room, since this client leaves it as
    // part of the death.
    ASSERT_TRUE(RunUntil([&] { return other.spawns.size() >= spawnsBefore + 40; }));
    // Leaving the room took this client's copies; the other player has the pieces.
    for (std::size_t i = 0; i < 40; ++i) {
        // Pieces arrive in body order, so piece i is paired with entry i.
        const InstantiateInfo& piece = other.spawns[spawnsBefore + i];
        EXPECT_EQ(piece.templatePath, ArenaContent::kSnakePieceTemplate);
        EXPECT_TRUE(piece.isRoomObject);
        // The snake was built at height 2, yet its pieces lie at 0: x and z come from the part,
        // the height from the floor.
        EXPECT_FLOAT_EQ(piece.position.y, 0.0f);
        EXPECT_NEAR(piece.position.x, entries[i].x, 1e-4f);
        EXPECT_NEAR(piece.position.z, entries[i].z, 1e-4f);
    }
    EXPECT_FALSE(self.control) << "the owner destroyed its controller";
    EXPECT_FALSE(Network::IsConnected()) << "and left the room";
    EXPECT_EQ(gm->gamePhase, "LosePhase");
    EXPECT_EQ(LogCount("################# kills=3 score=40 sessionExp=100 #################"), logged + 1);
    EXPECT_TRUE(panelObject.activeSelf());
}

// A snake far longer than the view ids a client holds at once (a block of 256): every part still
// becomes one piece on the other client, in place, and the match ends here once they are out.
TEST_F(SnakeHeadOverWireTest, AThousandPartDeathLeavesAThousandPiecesOnTheOtherClient) {
    constexpr std::size_t kParts = 1000;
    Snake self = MakeSnake(*gm, 1, static_cast<int>(kParts), Vec3{5.0f, 2.0f, 5.0f});
    WirePeer& other = Other();
    FrameLoop::RunFrame();
    RunSeconds(0.5);
    std::vector<Vec3> entries;
    for (const Ref<Transform>& part : self.body->BodyParts) entries.push_back(part->position());
    ASSERT_EQ(entries.size(), kParts);
    // Guards the point of the test: if the free ids ever covered all 1000 parts, the scatter would
    // pass without having to reuse or wait for ids.
    ASSERT_LT(Network::FreeViewIds(), kParts) << "the scatter must need more ids than this client holds";
    const std::size_t spawnsBefore = other.spawns.size();
    const int scatteredBefore = PlayerControl::PiecesScatteredHere;
    Touch(*self.head, MakeTouchable("Obstacle"));
    ASSERT_TRUE(RunUntil([&] { return gm->gamePhase == "LosePhase"; }, 900)) << "the match never ended";
    // Waited for separately, because the phase changes on this client while the last pieces may
    // still be on their way to the peer.
    ASSERT_TRUE(RunUntil([&] { return other.spawns.size() >= spawnsBefore + kParts; }, 900));
    // Gives a surplus piece time to arrive; without these frames the exact count below could pass
    // too early.
    RunFrames(30);
    ASSERT_EQ(other.spawns.size(), spawnsBefore + kParts) << "one piece per part, no more";
    for (std::size_t i = 0; i < kParts; ++i) {
        const InstantiateInfo& piece = other.spawns[spawnsBefore + i];
        EXPECT_EQ(piece.templatePath, ArenaContent::kSnakePieceTemplate);
        EXPECT_NEAR(piece.position.x, entries[i].x, 1e-4f) << i;
        EXPECT_NEAR(piece.position.z, entries[i].z, 1e-4f) << i;
    }
    // The counter is static and carries over between tests, hence the difference.
    EXPECT_EQ(PlayerControl::PiecesScatteredHere - scatteredBefore, static_cast<int>(kParts));
    // A shortage of ids may slow the scatter down but must not cost a part, so no such line may be
    // logged.
    EXPECT_EQ(LogCount("found no view id"), 0);
}

// The same for another player's long snake that this master client scatters when the player leaves.
TEST_F(SnakeHeadOverWireTest, ADepartedPlayersLongSnakeBecomesAPiecePerPart) {
    constexpr std::size_t kParts = 700;
    WirePeer& other = Other();
    Snake theirs = MakeSnake(*gm, 2, static_cast<int>(kParts), Vec3{-20.0f, 0.0f, -20.0f});
    // A third player is needed as the witness: the one who leaves can't receive the pieces of its
    // own snake.
    WirePeer& watcher = PeerJoins("u3");
    RunSeconds(0.5);
    ASSERT_EQ(theirs.body->BodyParts.size(), kParts);
    ASSERT_LT(Network::FreeViewIds(), kParts);
    const std::size_t spawnsBefore = watcher.spawns.size();
    // Static like the scatter counter, so the check after the departure is for one more than this.
    const int removedBefore = PlayerControl::DepartedRemovedHere;
    other.link->LeaveRoom();
    // The test controller's own frame steps are off: step it while the departure is seen.
    ASSERT_TRUE(RunUntil([&] {
        // The controller is destroyed during this wait, so it is tested before each step. The wait
        // ends once both things hold: all 700 pieces have reached the watcher and the controller
        // is gone.
        if (theirs.control) theirs.control->Update();
        return watcher.spawns.size() >= spawnsBefore + kParts && !theirs.control;
    }, 900));
    RunFrames(30);
    EXPECT_EQ(watcher.spawns.size(), spawnsBefore + kParts);
    EXPECT_EQ(PlayerControl::DepartedRemovedHere, removedBefore + 1);
}

}  // namespace
}  // namespace sa::test

namespace sa::test {
namespace {

// Messages another client could forge, each from a sender that may not send it: refused, logged,
// nothing changes.
class ForgedMessageOverWireTest : public MatchOverWireTest {};

TEST_F(ForgedMessageOverWireTest, ControllerMessagesFromTheWrongSenderChangeNothing) {
    JoinRoomOverWire();
    GameManager& gm = MakeGameManager();
    FrameLoop::RunFrame();
    Snake s = MakeSnake(gm, 1, 15);
    const NetworkView& view = *s.control->networkView();
    WirePeer& stranger = PeerJoins("stranger-7f");  // neither the owner nor the master
    const std::string details = R"({"skinId":3,"length":40,"displayName":"x"})";
    struct Forged {
        const char* rpc;
        RpcArgs args;
    };
    // Each row has arguments of the kinds its handler takes, so a refusal is down to the sender
    // and not to a malformed call.
    const Forged forged[] = {
        {"Die", {}},
        {"InvokeDie", {}},
        {"RegisterSnake", {details}},
        {"SyncData", {details}},
        {"OnEatFood", {static_cast<std::int32_t>(view.ViewID()), std::int32_t{0}}},
        {"ResponseUpdateRanking", {std::string(R"({"items":[]})")}},
    };
    for (const Forged& f : forged) {
        // The count is taken anew for each message and the next is sent once this one is logged,
        // so a refusal can't be credited to the wrong row.
        const int refusedBefore = LogCount("refused: sent by stranger-7f");
        PeerRpc(stranger, view, f.rpc, RpcTarget::MasterClient, f.args);
        EXPECT_TRUE(RunUntil([&] { return LogCount("refused: sent by stranger-7f") == refusedBefore + 1; })) << f.rpc;
    }
    // One more frame lets any effect put off to the frame's end show itself before the state is
    // checked.
    FrameLoop::RunFrame();
    ASSERT_TRUE(s.control);
    EXPECT_FALSE(s.control->IsDead);
    EXPECT_EQ(s.control->Data()->length, 15);
    EXPECT_EQ(s.body->BodyParts.size(), 15u);
    EXPECT_TRUE(Network::InRoom());
    // An accepted death would have scattered the body, so an empty field shows that none took
    // place.
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Food").empty());
}

TEST_F(ForgedMessageOverWireTest, OnlyAZonesPieceLowersTheFieldCountAndOnlyOnce) {
    JoinRoomOverWire();
    MakeFieldCount();
    PlayerControl& control = SpawnController(false);  // the other player's snake eats
    const NetworkView& view = *control.networkView();
    PeerRpc(Other(), view, "SyncData", RpcTarget::Others, {std::string(R"({"skinId":2,"length":20,"displayName":""})")});
    // The meals are counted from the synced length of 20, so the data has to be here before the
    // first one is sent.
    ASSERT_TRUE(RunUntil([&] { return control.Data().has_value(); }));
    int meals = 0;
    const auto eat = [&](const char* kind, const int times) {
        const Ref<GameObject> piece = Network::InstantiateRoomObject(kind, Vec3{0.0f}, math::Identity());
        // A kind that can't be made adds no meals, so the final check for a length of 25 would
        // fail.
        if (!piece) return;
        const auto id = static_cast<std::int32_t>(piece->GetComponent<NetworkView>()->ViewID());
        // Repeating the message with the same piece id imitates a duplicate report of one meal.
        for (int i = 0; i < times; ++i)
            PeerRpc(Other(), view, "OnEatFood", RpcTarget::All, {static_cast<std::int32_t>(view.ViewID()), id});
        meals += times;
        // Length grows with every message, even one that leaves the field count alone, so it tells
        // when all of them have been handled. `meals` runs on across kinds.
        EXPECT_TRUE(RunUntil([&] { return control.Data()->length == 20 + meals; })) << kind;
        FrameLoop::RunFrame();
    };
    struct Meal {
        const char* kind;
        int times;
        int countAfter;
    };
    FoodMaster::FoodCount = 5;
    // From 5, the snake piece and the critter leave the count as it is, the apple reported twice
    // takes it to 4 once, and the chili to 3. The length still gains 1 + 1 + 2 + 1.
    for (const Meal m : {Meal{"SnakePiece", 1, 5}, Meal{"CritterApple", 1, 5}, Meal{"Apple", 2, 4}, Meal{"Chili", 1, 3}}) {
        eat(m.kind, m.times);
        EXPECT_EQ(FoodMaster::FoodCount, m.countAfter) << m.kind;
    }
    EXPECT_EQ(control.Data()->length, 25) << "every meal grows the snake";
}

TEST_F(ForgedMessageOverWireTest, AnEatingMessageBeforeTheSnakeIsBuiltCountsTheLengthOnly) {
    JoinRoomOverWire();
    MakeFieldCount();
    PlayerControl& control = SpawnController(false);  // the other player's, not built here
    const NetworkView& view = *control.networkView();
    FoodMaster::FoodCount = 5;
    const Ref<GameObject> piece = Network::InstantiateRoomObject("Apple", Vec3{0.0f}, math::Identity());
    ASSERT_TRUE(piece);
    const auto pieceId = static_cast<std::int32_t>(piece->GetComponent<NetworkView>()->ViewID());
    PeerRpc(Other(), view, "SyncData", RpcTarget::Others, {std::string(R"({"skinId":2,"length":20,"displayName":""})")});
    // Sent right behind the sync without waiting; the length checked below shows that the sync was
    // applied first.
    PeerRpc(Other(), view, "OnEatFood", RpcTarget::All, {static_cast<std::int32_t>(view.ViewID()), pieceId});
    ASSERT_TRUE(RunUntil([&] { return FoodMaster::FoodCount == 4; }));
    ASSERT_TRUE(control.Data());
    // The synced 20 plus one meal, though there is no body here to grow.
    EXPECT_EQ(control.Data()->length, 21);
    EXPECT_EQ(FoodMaster::FoodCount, 4) << "a zone's piece";
    EXPECT_FALSE(control.SnakeInstance());
}

// The owner itself, or the master, sending a message with arguments of the wrong kinds or count: the
// handler never runs (the call is refused and logged), whoever sent it.
TEST_F(ForgedMessageOverWireTest, ArgumentsOfTheWrongKindsAreRefusedBeforeTheHandler) {
    JoinRoomOverWire();
    MakeFieldCount();
    PlayerControl& control = SpawnController(false);
    const NetworkView& view = *control.networkView();
    PeerRpc(Other(), view, "SyncData", RpcTarget::Others, {std::string(R"({"skinId":2,"length":20,"displayName":""})")});
    ASSERT_TRUE(RunUntil([&] { return control.Data().has_value(); }));
    FoodMaster::FoodCount = 5;
    struct Wrong {
        const char* rpc;
        RpcArgs args;
    };
    // The rows cover text in place of numbers, a missing second argument, a number or byte in
    // place of text, and no arguments at all.
    const Wrong wrong[] = {
        {"OnEatFood", {std::string("1"), std::string("2")}},
        {"OnEatFood", {static_cast<std::int32_t>(view.ViewID())}},
        {"RegisterSnake", {std::int32_t{3}}},
        {"ResponseUpdateRanking", {std::uint8_t{1}}},
        {"ResponseUpdateRanking", {}},
    };
    for (const Wrong& w : wrong) {
        // This log text names the argument mismatch, which tells the refusal apart from one made
        // because of the sender.
        const int refused = LogCount("the arguments do not match the handler");
        PeerRpc(Other(), view, w.rpc, RpcTarget::MasterClient, w.args);
        EXPECT_TRUE(RunUntil([&] { return LogCount("the arguments do not match the handler") == refused + 1; })) << w.rpc;
    }
    EXPECT_EQ(control.Data()->length, 20);
    EXPECT_EQ(FoodMaster::FoodCount, 5);
}

}  // namespace
}  // namespace sa::test

namespace sa::test {
namespace {

class KillCreditOverWireTest : public MatchOverWireTest {};

// Another human dies (as its stream says) right after its head met the local body here: the local
// player is credited; a death with no such contact, or long after it, credits nobody.
TEST_F(KillCreditOverWireTest, TheLocalPlayerIsCreditedWhenAnotherHumanDiesOnItsBody) {
    JoinRoomOverWire();
    GameManager& gm = MakeGameManager();
    FrameLoop::RunFrame();
    Snake local = MakeSnake(gm, 1, 15);
    struct Case {
        bool touched;
        double secondsAfter;
        int credited;
    };
    // A contact 0.2 s before the death earns the kill, the same death without a contact earns
    // none, and a contact 2 s old no longer counts.
    const Case cases[] = {{true, 0.2, 1}, {false, 0.2, 0}, {true, 2.0, 0}};
    for (const Case& c : cases) {
        Snake remote = MakeSnake(gm, 2, 15, Vec3{30.0f, 0.0f, 30.0f});
        // One manager and one local snake serve all the cases, so kills add up and each case looks
        // at its own difference.
        const int before = gm.kills;
        // The other player's head meets local part 4 on this client. The death itself is taken
        // from the owner's stream, sent further down.
        if (c.touched) remote.head->OnTriggerEnter(*local.body->BodyParts[4]->GetComponent<Collider>());
        RunSeconds(c.secondsAfter);
        // The other player's stream says its snake died: IsDead, IsBoosting, Speed, then its clock
        // and its head's place and heading.
        PeerStream(Other(), *remote.control->networkView(),
                   {true, false, 3.0f, std::int32_t{0}, 30.0f, 0.0f, 30.0f, 0.0f, 1.0f});
        EXPECT_TRUE(RunUntil([&] { return remote.control->IsDead; }));
        EXPECT_EQ(gm.kills - before, c.credited) << c.touched << " " << c.secondsAfter;
        EXPECT_FALSE(local.control->IsDead);
    }
}

}  // namespace
}  // namespace sa::test
