// A whole match scene offline: room entry, food field, bots, the local snake and its loading.
#include "../arena/MatchFixture.h"
#include "arena/RankingPanel.h"
#include "rooms/GameMultiplayer.h"
#include "world/BotSnake.h"

namespace sa::test {
namespace {

class MatchSceneOverWireTest : public MatchOverWireTest {};

TEST_F(MatchSceneOverWireTest, TheSceneFillsItselfAndShowsTheLocalSnake) {
    ArenaContent::RegisterScene();
    SettingsStore::SetString("display_name", "Tester");
    ASSERT_TRUE(SceneManager::LoadScene("GameScene222"));
    ASSERT_TRUE(RunUntil([] { return Network::InRoom(); }));
    RunSeconds(3.0);
    ASSERT_TRUE(PlayerControl::Mine);
    const Ref<GameObject> snake = PlayerControl::Mine->SnakeInstance();
    ASSERT_TRUE(snake);
    EXPECT_TRUE(snake->activeInHierarchy());
    EXPECT_EQ(snake->tag(), "Player");
    EXPECT_EQ(snake->name(), "Player_0");
    EXPECT_EQ(PlayerControl::Mine->Data()->length, 15);
    ASSERT_TRUE(GameMultiplayer::Instance);
    EXPECT_GE(GameMultiplayer::Instance->BotsCreated(), 14) << "fourteen, and a replacement for each bot that died on a body";
    EXPECT_GE(FoodMaster::FoodCount, 7);
    EXPECT_EQ(RankingPanel::Instance->players.size(), 15u);
    EXPECT_FALSE(GameObject::Find("Canvas/GameplayLoadDisplay")) << "the in-scene loading display went down";
    EXPECT_TRUE(GameObject::FindWithTag("Joystick"));
    // The local snake starts in the grass zone whose name begins with "Green".
    const Vec3 p = snake->transform().position();
    EXPECT_NEAR(p.x, 17.24f, 15.0f + 3.0f * 3.0f);
    EXPECT_NEAR(p.z, -121.21f, 15.0f + 3.0f * 3.0f);
    int built = 0;
    for (const Ref<BotSnake>& b : GameMultiplayer::Instance->bots)
        if (b && b->IsBuilt()) ++built;
    EXPECT_GT(built, 0);
}

}  // namespace
}  // namespace sa::test
