// The menu's lists as a player's hands use them: dragged, flung, scrolled and stepped by the arrows.
#include <gtest/gtest.h>

#include <cmath>

#include "GameProcess.h"

namespace sa::test {
namespace {

constexpr const char* kUnlockList = "MenuCanvas/UnlockPanel/SnakesList";

void ToMenuAsGuest(GameProcess& game) {
    game.Ok({{"cmd", "pref.set"}, {"key", "LastDateSpin"}, {"value", "0"}});
    game.Seconds(2.2);
    game.Click("PLAY AS GUEST");
    game.Frames(1);
    if (game.Active("MenuCanvas/SpinPanel")) game.Click("HOME");
}

float ListX(GameProcess& game, const std::string& list) { return game.Ok({{"cmd", "list"}, {"path", list}})["position"][0]; }

// A slow drag of the list's middle by `dx` pixels that rests before letting go, so nothing glides on.
void DragAndRest(GameProcess& game, const std::string& list, const float dx) {
    game.Ok({{"cmd", "drag"}, {"from", list}, {"by", {dx, 0}}, {"frames", 20}, {"release", false}});
    game.Frames(10);
    game.Ok({{"cmd", "release"}});
}

// Both shapes a player holds the game in.
class HandsOnEveryShape : public ::testing::TestWithParam<const char*> {};

TEST_P(HandsOnEveryShape, UnlockingCopWithTwoEggsAndRefusingSwordWithOneByDraggingTheStrip) {
    GameProcess game({"--size", GetParam()});
    ToMenuAsGuest(game);
    auto record = game.Profile()["record"];
    record["coins"] = 0;
    record["eggs"] = 2;
    game.Ok({{"cmd", "profile.set"}, {"record", record}, {"login", 1}});
    game.Click("UNLOCK");
    const std::string list = kUnlockList;
    const std::string cop = list + "/Content/cop/GetButton";
    const auto refused = game.Send({{"cmd", "click"}, {"path", cop}});
    ASSERT_FALSE(refused["ok"].get<bool>()) << "cop lies beyond the strip's view at first";

    // Drag the strip left, a hand's width at a time, until cop's card is in view.
    float before = ListX(game, list);
    int drags = 0;
    for (; drags < 12 && !game.Send({{"cmd", "click"}, {"path", cop}})["ok"].get<bool>(); ++drags) {
        DragAndRest(game, list, -400.0f);
        const float now = ListX(game, list);
        ASSERT_GT(now, before) << "every drag to the left shows more of the right end";
        before = now;
    }
    ASSERT_LT(drags, 12) << "cop never came into view";
    // The click above that succeeded unlocked cop: the coin check passes at a price of 0 coins.
    const auto after = game.Profile()["record"];
    EXPECT_EQ(after["eggs"], 0);
    EXPECT_EQ(after["coins"], 0);
    EXPECT_EQ(after["snakesAcquiredDictionary"]["cop"], true);
    EXPECT_FALSE(game.Active(cop));
    EXPECT_EQ(game.Text(list + "/Content/cop/SelectButton"), "SELECT");

    // A fling runs the strip to its right end, where sword waits; one egg is not enough for it.
    game.Ok({{"cmd", "drag"}, {"from", list}, {"by", {-500, 0}}, {"frames", 3}});
    game.Seconds(4.0);
    EXPECT_FLOAT_EQ(ListX(game, list), 1.0f);
    record = game.Profile()["record"];
    record["eggs"] = 1;
    game.Ok({{"cmd", "profile.set"}, {"record", record}});
    game.ClickPath(list + "/Content/sword/GetButton");
    EXPECT_EQ(game.Text("MenuCanvas/MessagePopup/Box/Message"), "You don't have enough golden eggs to unlock this snake yet!");
    game.Click("OK");
    EXPECT_EQ(game.Profile()["record"]["eggs"], 1) << "a refused unlock charges nothing";
    EXPECT_FALSE(game.Profile()["record"]["snakesAcquiredDictionary"].contains("sword"));
}

INSTANTIATE_TEST_SUITE_P(Shapes, HandsOnEveryShape, ::testing::Values("1280x720", "720x1280"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param[0] == '1' ? "Landscape" : "Phone"); });

TEST(HandsFlow, TheUnlockArrowsStepOneCardPerTapAndKeepMovingWhileHeld) {
    GameProcess game;
    ToMenuAsGuest(game);
    game.Click("UNLOCK");
    const std::string list = kUnlockList;
    const float card = 210.0f / (210.0f * 30.0f - 1100.0f);  // one card's share of the hidden strip
    game.Ok({{"cmd", "press"}, {"path", "MenuCanvas/UnlockPanel/RightArrow"}});
    game.Frames(1);
    EXPECT_EQ(game.Ok({{"cmd", "release"}})["clicked"], "MenuCanvas/UnlockPanel/RightArrow");
    game.Frames(2);
    const float tapped = ListX(game, list);
    EXPECT_NEAR(tapped, card, 0.004f) << "a tap moves one card";
    game.Ok({{"cmd", "press"}, {"path", "MenuCanvas/UnlockPanel/RightArrow"}});
    game.Frames(120);
    game.Ok({{"cmd", "release"}});
    game.Frames(2);
    const float held = ListX(game, list);
    EXPECT_GT(held, tapped + card + 0.1f) << "holding keeps the strip moving";
    game.Frames(30);
    EXPECT_FLOAT_EQ(ListX(game, list), held) << "and letting go stops it";
    game.Ok({{"cmd", "press"}, {"path", "MenuCanvas/UnlockPanel/LeftArrow"}});
    game.Frames(1);
    game.Ok({{"cmd", "release"}});
    game.Frames(2);
    const float back = ListX(game, list);
    EXPECT_LT(back, held - card * 0.5f) << "the left arrow steps back";
    // A click quicker than a frame (pressed and let go before the next one) is a tap too.
    game.ClickPath("MenuCanvas/UnlockPanel/RightArrow");
    game.Frames(2);
    EXPECT_NEAR(ListX(game, list), std::round(back / card) * card + card, 0.004f);
}

TEST(HandsFlow, TheSnakesListShowsItsLastEntriesOnceDraggedAndScrolled) {
    GameProcess game;
    ToMenuAsGuest(game);
    game.Click("SNAKES");
    const std::string list = "MenuCanvas/SnakeStorePanel/SnakesList";
    EXPECT_FALSE(game.Shows("SWORD")) << "the last entry starts out of view";
    EXPECT_TRUE(game.Shows("ARMOURD"));
    game.Ok({{"cmd", "drag"}, {"from", list}, {"by", {-600, 0}}, {"frames", 4}});
    game.Seconds(3.0);
    const float flung = ListX(game, list);
    EXPECT_GT(flung, 600.0f / (210.0f * 30.0f - 1100.0f)) << "the fling carries the list past the drag";
    // The wheel takes it the rest of the way: down the wheel goes right on a sideways list.
    for (int i = 0; i < 20 && ListX(game, list) < 1.0f; ++i) game.Ok({{"cmd", "scroll"}, {"path", list}, {"dy", -5}});
    EXPECT_FLOAT_EQ(ListX(game, list), 1.0f);
    EXPECT_TRUE(game.Shows("SWORD"));
    EXPECT_FALSE(game.Shows("ARMOURD")) << "the first entries have scrolled out of view";
    // And back up to the start.
    game.Ok({{"cmd", "scroll"}, {"path", list}, {"dy", 200}});
    EXPECT_FLOAT_EQ(ListX(game, list), 0.0f);
    EXPECT_TRUE(game.Shows("ARMOURD"));
}

}  // namespace
}  // namespace sa::test
