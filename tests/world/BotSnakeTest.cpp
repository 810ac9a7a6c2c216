// Bot snakes: details, body build, growth, thickening, contacts and death.
#include "../arena/MatchFixture.h"
#include "world/BotSnake.h"

namespace sa::test {
namespace {

// Puts the local client in a room with a GameManager before each test. The bots go through the
// network layer, so their details and deaths travel as messages and take effect over frames.
class BotSnakeOverWireTest : public MatchOverWireTest {
protected:
    // The base set-up has to come first, then the room, because room objects are spawned in it.
    // The closing frame lets the manager start before a test uses it.
    void SetUp() override {
        MatchOverWireTest::SetUp();
        JoinRoomOverWire();
        gm = &MakeGameManager();
        FrameLoop::RunFrame();
    }
    // Spawns a bot and runs one frame so that its details have arrived and its body is built on
    // return. The score passed is length - 15, so length must be at least 15 or the byte would
    // wrap round. The reference is good only while the bot lives; tests that outlast it keep a
    // Ref.
    BotSnake& SpawnBot(const std::uint8_t length, const Vec3 at = Vec3{0.0f}) {
        Ref<GameObject> go = Network::InstantiateRoomObject("Bot/Agent", at, math::Identity());
        auto& bot = *go->GetComponent<BotSnake>();
        bot.Init(250, "Bot-042", static_cast<std::uint8_t>(length - 15), length, 3);
        FrameLoop::RunFrame();
        return bot;
    }
    // Calls the head's trigger handler directly, so a contact happens at a known moment without
    // the physics step. The other object must have a Collider, since the pointer is dereferenced.
    static void Touch(BotSnake& bot, GameObject& other) {
        bot.head->GetComponent<EnemySnakeHead>()->OnTriggerEnter(*other.GetComponent<Collider>());
    }
    static int Count(const char* tag) { return static_cast<int>(GameObject::FindGameObjectsWithTag(tag).size()); }

    GameManager* gm = nullptr;
};

// BodyParts holds the head at index 0, so a length of 20 gives 21 parts. Each part is scaled to 1
// + 0.003 x 20 = 1.06, well under the limit of 1.5.
TEST_F(BotSnakeOverWireTest, DetailsArriveOnceAndTheBodyIsBuiltWithLengthPlusTheHead) {
    BotSnake& bot = SpawnBot(20);
    ASSERT_TRUE(bot.Info());
    EXPECT_EQ(bot.Info()->nickName, "Bot-042");
    EXPECT_EQ(bot.Info()->score, 5);
    ASSERT_EQ(bot.BodyParts.size(), 21u);
    EXPECT_FALSE(bot.PlayerNameText->gameObject().activeSelf());
    // Thickness: min(1.5, s0 + 0.003 n) on every part.
    for (const Ref<Transform>& part : bot.BodyParts) EXPECT_NEAR(part->localScale().x, 1.0f + 0.003f * 20.0f, 1e-5f);
    // The loop starts at 1 because the head is not checked for this tag.
    for (std::size_t i = 1; i < bot.BodyParts.size(); ++i) EXPECT_EQ(bot.BodyParts[i]->gameObject().tag(), "Enemy");
    // A second Setup from the master changes nothing.
    bot.GetComponent<NetworkView>()->RPC("Setup", RpcTarget::All, std::uint8_t{1}, std::string("Other"), std::uint8_t{0},
                                         std::uint8_t{15}, std::uint8_t{0});
    EXPECT_EQ(bot.Info()->nickName, "Bot-042") << "a second Setup is ignored";
}

// Odd indices come from body0 and even ones from body1. Sorting orders fall by one per part, from
// 1 at index 1 to -13 at index 15, so each part is drawn beneath the one nearer the head.
TEST_F(BotSnakeOverWireTest, PartsAlternateTemplatesStandAtTheTailAndEachDrawsUnderTheOneBefore) {
    BotSnake& bot = SpawnBot(15, Vec3{0.0f, 0.7f, 0.0f});
    ASSERT_EQ(bot.BodyParts.size(), 16u);
    const float headY = bot.BodyParts[0]->position().y;
    for (std::size_t i = 1; i < bot.BodyParts.size(); ++i) {
        const GameObject& part = bot.BodyParts[i]->gameObject();
        EXPECT_EQ(part.name(), (i % 2 == 1 ? "body0" : "body1") + std::string("(Clone)")) << i;
        EXPECT_EQ(part.GetComponentInChildren<SpriteRenderer>(true)->sortingOrder, 1 - static_cast<int>(i - 1)) << i;
        // Unlike a player's part, a bot's part is not set under the tail it was added behind.
        EXPECT_FLOAT_EQ(part.transform().position().y, headY) << i;
        EXPECT_EQ(part.transform().parent(), &bot.transform()) << i;
    }
    // This is the order the next part would get: one below the last part's -13.
    EXPECT_EQ(bot.orderInLayerIndex, 1 - 15);
    EXPECT_EQ(bot.bodypartIndex, 2);
}

// Growth and the count change within the contact itself, while the piece goes away in the
// following frame.
TEST_F(BotSnakeOverWireTest, EatingGrowsTheBotAndScoresItsRankingKey) {
    BotSnake& bot = SpawnBot(15, Vec3{30.0f, 0.0f, 30.0f});
    Ref<GameObject> piece = Network::InstantiateRoomObject("Apple", Vec3{31.0f, 0.0f, 30.0f}, math::Identity());
    // The piece was spawned by hand and not by a zone, so it has to be entered in the count for
    // the bite to take it back to zero.
    FoodMaster::FoodCount = 1;
    Touch(bot, *piece);
    EXPECT_EQ(bot.BodyParts.size(), 17u);
    EXPECT_EQ(bot.Info()->length, 16);
    EXPECT_EQ(FoodMaster::FoodCount, 0);
    FrameLoop::RunFrame();
    EXPECT_FALSE(piece) << "the master destroyed the eaten piece";
}

// The bot stands at height 0.7 but its food must lie at 0. A length of 20 leaves 21 pieces, as the
// head counts too.
TEST_F(BotSnakeOverWireTest, ADeathBeforeEatingLeavesOnePiecePerPartAtHeightZero) {
    BotSnake& bot = SpawnBot(20, Vec3{10.0f, 0.7f, 10.0f});
    // Taken before the death, because bot refers to a destroyed object once the frame has run. The
    // dead flag is therefore read before that frame.
    const Ref<BotSnake> ref(bot);
    Touch(bot, MakeTouchable("Obstacle"));
    EXPECT_TRUE(bot.dead);
    FrameLoop::RunFrame();
    EXPECT_FALSE(ref) << "the master destroyed the bot";
    const auto pieces = GameObject::FindGameObjectsWithTag("Food");
    ASSERT_EQ(pieces.size(), 21u);
    for (const Ref<GameObject>& p : pieces) EXPECT_FLOAT_EQ(p->transform().position().y, 0.0f);
}

// The first contact sets dead, and the further ones must not count again. No frame runs between
// them, so the bot still exists for all four.
TEST_F(BotSnakeOverWireTest, DyingAgainstTheLocalSnakeCreditsOneKillHereHoweverManyPartsItMeets) {
    BotSnake& bot = SpawnBot(15);
    GameObject& part = MakeTouchable("Player");
    for (int i = 0; i < 4; ++i) Touch(bot, part);  // one step can bring several contacts
    EXPECT_EQ(gm->kills, 1);
    EXPECT_TRUE(bot.dead);
}

// Its own parts carry the same Enemy tag as those of other bots, so the tag alone cannot decide a
// death; the handler has to tell whose part it met.
TEST_F(BotSnakeOverWireTest, ItsOwnBodyNeverKillsIt) {
    BotSnake& bot = SpawnBot(15);
    Touch(bot, bot.BodyParts[4]->gameObject());
    EXPECT_FALSE(bot.dead);
}

TEST_F(BotSnakeOverWireTest, AStoppedSteeringEndsTheBot) {
    BotSnake& bot = SpawnBot(15);
    bot.head->GetComponent<Steering>()->Stop();
    FrameLoop::RunFrame();
    EXPECT_TRUE(bot.dead);
}

// The messages have well-formed arguments, so it is the sender that gets them refused. They cross
// the wire and arrive some frames later, hence the wait for three new log lines on top of the
// number noted beforehand.
TEST_F(BotSnakeOverWireTest, ForgedBotMessagesFromOtherPlayersAreRefused) {
    BotSnake& bot = SpawnBot(15);
    WirePeer& intruder = PeerJoins("intruder");
    const NetworkView& head = *bot.head->GetComponent<NetworkView>();
    const int refused = LogCount("refused: sent by intruder");
    PeerRpc(intruder, head, "Die", RpcTarget::MasterClient, {std::int32_t{0}});
    PeerRpc(intruder, head, "OnEatFood", RpcTarget::MasterClient, {std::int32_t{0}, std::int32_t{0}});
    PeerRpc(intruder, *bot.GetComponent<NetworkView>(), "Setup", RpcTarget::MasterClient,
                 {std::uint8_t{1}, std::string("Forged"), std::uint8_t{0}, std::uint8_t{15}, std::uint8_t{0}});
    EXPECT_TRUE(RunUntil([&] { return LogCount("refused: sent by intruder") == refused + 3; }));
    // The refusals must also leave no trace: the bot lives and still has its 15 parts and head.
    EXPECT_FALSE(bot.dead);
    EXPECT_EQ(bot.BodyParts.size(), 16u);
}

// The bot and its sensor are put together by hand, without Init or a body, so that only the timers
// act on the speed. It is 1 for the first three seconds, then 3, and 5 while the sensor's
// countdown after meeting food or a critter runs.
TEST_F(BotSnakeOverWireTest, ThePaceIsOneThenThreeAndFiveForASecondNearFood) {
    GameObject& root = GameObject::Create("Bot");
    auto& bot = root.AddComponent<BotSnake>();
    GameObject& sensorObject = GameObject::Create("Sensor", root.transform());
    auto& sensor = sensorObject.AddComponent<BotDir>();
    sensor.bot = Ref<BotSnake>(bot);
    RunSeconds(2.9);
    EXPECT_FLOAT_EQ(bot.speed, 1.0f);
    RunSeconds(0.2);
    EXPECT_FLOAT_EQ(bot.speed, 3.0f);
    // Something that is not food changes the sensor's countdown to 1.2 but leaves the pace alone.
    sensor.OnTriggerEnter(*MakeTouchable("Untagged").GetComponent<Collider>());
    EXPECT_FLOAT_EQ(sensor.dirTime, 1.2f);
    EXPECT_FLOAT_EQ(bot.speed, 3.0f);
    sensor.OnTriggerEnter(*MakeTouchable("Char").GetComponent<Collider>());
    EXPECT_FLOAT_EQ(bot.speed, 5.0f);
    EXPECT_FLOAT_EQ(sensor.dirTime, 1.0f);
    // The countdown started at 1.0, so the fast pace still holds after 0.95 seconds and has ended
    // after 1.05.
    RunSeconds(0.95);
    EXPECT_FLOAT_EQ(bot.speed, 5.0f);
    RunSeconds(0.1);
    EXPECT_FLOAT_EQ(bot.speed, 3.0f);
}

}  // namespace
}  // namespace sa::test
