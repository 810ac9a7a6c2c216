// The match controller: HUD on the first frame, counters, level changes, the end of the match, and
// the camera that follows the local head.
#include "MatchFixture.h"
#include "arena/CameraFollow.h"
#include "arena/GameOverPanel.h"
#include "profile/LoginMethod.h"

namespace sa::test {
namespace {

// Adds nothing to MatchOverWireTest; it gives these tests a suite name of their own.
class GameManagerTest : public MatchOverWireTest {};

TEST_F(GameManagerTest, FirstFrameShowsFullEnergyNoMassAndTheNextLevel) {
    GameManager& gm = MakeGameManager();
    FrameLoop::RunFrame();
    EXPECT_EQ(gm.gamePhase, "GameplayPhase");
    EXPECT_EQ(gm.energyText->text(), "Energy: 100");
    EXPECT_FLOAT_EQ(gm.energyButtonFillImage->fillAmount(), 1.0f);
    EXPECT_EQ(gm.massText->text(), "Mass: 0");
    // The label shows the current level plus one, so a new player at level 0 reads "Level 1".
    EXPECT_EQ(gm.currentLevelText->text(), "Level 1");
    EXPECT_EQ(gm.coinsText->text(), "0");
}

TEST_F(GameManagerTest, ASecondControllerRemovesItself) {
    GameManager& first = MakeGameManager();
    GameObject& other = GameObject::Create("Other");
    other.AddComponent<GameManager>();
    // The second controller is added while the first is alive; after this frame its whole
    // GameObject must be gone, not just the component.
    FrameLoop::RunFrame();
    EXPECT_EQ(GameManager::instance.get(), &first);
    EXPECT_FALSE(GameObject::Find("Other"));
}

// One step of experience: the total before, the amount added, whether the level label must be
// rewritten, and the bar afterwards. The fills fit 1000 per level: 995 + 5 = 1000 starts a new
// level at 0, 990 + 5 = 995 gives 0.995, and 2500 is two levels and a half, so 0.5.
struct ExpCase {
    int startExp, add;
    bool levelChanges;
    float fill;
};

TEST_F(GameManagerTest, ExperienceMovesTheBarAndTheLevelOnlyWhenItRises) {
    const ExpCase cases[] = {{995, 5, true, 0.0f}, {990, 5, false, 0.995f}, {0, 2500, true, 0.5f}};
    for (const ExpCase& c : cases) {
        GameManager& gm = MakeGameManager();
        FrameLoop::RunFrame();
        // The stored total carries over between cases, so the difference is added to reach
        // startExp. It may be negative: from 1000 to 990 it is -10.
        DataManager::AddExp(c.startExp - DataManager::CurrentExp());
        // A marker text shows whether AddExp wrote the label at all, which comparing level numbers
        // would not. It is set after the first frame, since that frame fills the label itself.
        gm.currentLevelText->SetText("unchanged");
        gm.AddExp(c.add);
        EXPECT_EQ(gm.currentLevelText->text() != "unchanged", c.levelChanges) << c.startExp;
        if (c.levelChanges) {
            EXPECT_EQ(gm.currentLevelText->text(), "Level " + std::to_string(DataManager::CurrentLevel() + 1));
        }
        EXPECT_NEAR(gm.expBarFillImage->fillAmount(), c.fill, 1e-4f) << c.startExp;
        // Without this the next round's manager would be a second controller beside a living one
        // and would remove itself.
        DestroyImmediate(&gm.gameObject());
    }
}

TEST_F(GameManagerTest, EnergyIsShownRoundedWithTheButtonFilledExactly) {
    GameManager& gm = MakeGameManager();
    FrameLoop::RunFrame();
    // No frame runs between setting the energy and refreshing the display, so the value shown is
    // exactly this one: 37.6 reads as 38, while the button fills to 37.6 / 100 = 0.376.
    gm.energy = 37.6f;
    gm.UpdateEnergyUI();
    EXPECT_EQ(gm.energyText->text(), "Energy: 38");
    EXPECT_NEAR(gm.energyButtonFillImage->fillAmount(), 0.376f, 1e-6f);
}

TEST_F(GameManagerTest, AddCoinsSavesAtOnceForASignedInPlayerAndRefreshesOnlyCoins) {
    GameManager& gm = MakeGameManager();
    FrameLoop::RunFrame();
    DataManager::SetLoginMethod(LoginMethod::FACEBOOK);
    // The marker would be overwritten if AddCoins refreshed the whole HUD instead of the coins
    // alone.
    gm.eggsText->SetText("eggs");
    gm.AddCoins(25);
    EXPECT_EQ(gm.coinsText->text(), "25");
    EXPECT_EQ(gm.eggsText->text(), "eggs");
    // Read straight after AddCoins with no frame in between, so the save has to happen inside the
    // call.
    EXPECT_NE(SettingsStore::GetString("player_data").find("\"coins\":25"), std::string::npos);
}

TEST_F(GameManagerTest, LoseGameLogsTheNumbersAndOpensThePanelWithThem) {
    GameManager& gm = MakeGameManager();
    GameObject& panelObject = GameObject::Create("GameOverPanel");
    auto& panel = panelObject.AddComponent<GameOverPanel>();
    // Only the kills text is wired; the panel's other references stay empty, and opening it has to
    // work without them.
    panel.killsText = Ref<Text>(GameObject::Create("Kills", panelObject.transform()).AddComponent<Text>());
    gm.gameOverPanel = Ref<GameOverPanel>(panel);
    // This frame hides the panel, so finding it active later can be put down to LoseGame.
    FrameLoop::RunFrame();
    EXPECT_FALSE(panelObject.activeSelf()) << "hidden on the first frame";
    gm.kills = 3, gm.score = 40, gm.sessionExp = 100;
    // The log may already hold the same line, so the test compares the count before and after
    // instead of expecting one.
    const int logged = LogCount("################# kills=3 score=40 sessionExp=100 #################");
    gm.LoseGame();
    EXPECT_EQ(gm.gamePhase, "LosePhase");
    EXPECT_EQ(LogCount("################# kills=3 score=40 sessionExp=100 #################"), logged + 1);
    EXPECT_TRUE(panelObject.activeSelf());
}

TEST_F(GameManagerTest, SnakesAreMadeFromTheCatalogueTemplateWithTheTagAsked) {
    GameManager& gm = MakeGameManager();
    Ref<GameObject> snake = gm.CreateSnake("Enemy", 29);
    ASSERT_TRUE(snake);
    EXPECT_EQ(snake->tag(), "Enemy");
    EXPECT_EQ(snake->name(), "Snake_sword(Clone)");
    EXPECT_TRUE(snake->GetComponent<SnakeMovement>()->enabled());
    // The true argument extends the search to inactive children.
    EXPECT_TRUE(snake->GetComponentInChildren<SnakeHead>(true)->enabled());
    Ref<GameObject> b1, b2;
    // b1 and b2 are outputs: the call returns the head and fills them with the first two body
    // pieces.
    Ref<GameObject> sprite = gm.CreateSnakeSprite(26, b1, b2);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->GetComponent<SpriteRenderer>()->sprite.name, "skins/mr_snake/head");
    EXPECT_EQ(b1->name(), "body0");
    EXPECT_EQ(b2->name(), "body1");
}

TEST_F(GameManagerTest, TheCameraStandsAboveTheHeadAfterOneFrameOfTwoHundredths) {
    Time::UseFixedStep(0.02);
    GameObject& cameraObject = GameObject::Create("Camera");
    auto& follow = cameraObject.AddComponent<CameraFollow>();
    GameObject& head = GameObject::Create("Head");
    head.transform().SetPosition({3.0f, 0.5f, -7.0f});
    follow.target = Ref<Transform>(head.transform());
    FrameLoop::RunFrame();
    // x and z are the head's own, while y is 7 instead of the head's 0.5. The camera must be there
    // after a single 0.02 s frame, with no gradual approach.
    EXPECT_EQ(cameraObject.transform().position(), (Vec3{3.0f, 7.0f, -7.0f}));
}

}  // namespace
}  // namespace sa::test
