// The game-over panel's timeline: slide in, counters, home button, slide out.
#include "MatchFixture.h"
#include "arena/GameOverPanel.h"

namespace sa::test {
namespace {

// Builds the panel by hand under a canvas, one child object per reference, and leaves it inactive,
// so Show has to activate it. The tests then step time with RunSeconds and check just before and
// just after each point of the timeline.
class GameOverPanelTest : public MatchOverWireTest {
protected:
    void SetUp() override {
        // This override replaces the base SetUp, so the match fixture is prepared only because it
        // is called here.
        MatchOverWireTest::SetUp();
        GameObject& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<RectTransform>();
        canvas.AddComponent<Canvas>();
        GameObject& root = GameObject::Create("GameOverPanel", canvas.transform());
        root.AddComponent<RectTransform>();
        panel = &root.AddComponent<GameOverPanel>();
        // Each element gets its RectTransform first; callers then add an Image or Text, or use the
        // rectangle or object as it is.
        auto element = [&](const char* name) -> GameObject& {
            GameObject& go = GameObject::Create(name, root.transform());
            go.AddComponent<RectTransform>();
            return go;
        };
        panel->backgroundImage = Ref<Image>(element("Background").AddComponent<Image>());
        panel->panelContainerRTr = Ref<RectTransform>(element("Container").GetComponent<RectTransform>());
        panel->titleTextRTr = Ref<RectTransform>(element("Title").GetComponent<RectTransform>());
        panel->killsText = Ref<Text>(element("Kills").AddComponent<Text>());
        panel->scoreText = Ref<Text>(element("Score").AddComponent<Text>());
        panel->expText = Ref<Text>(element("Exp").AddComponent<Text>());
        panel->killsBottomRowFillImage = Ref<Image>(element("KillsBar").AddComponent<Image>());
        panel->scoreBottomRowFillImage = Ref<Image>(element("ScoreBar").AddComponent<Image>());
        panel->expBottomRowFillImage = Ref<Image>(element("ExpBar").AddComponent<Image>());
        panel->homeButtonGObj = Ref<GameObject>(element("Home"));
        panel->restartButtonGObj = Ref<GameObject>(element("Restart"));
        root.SetActive(false);
    }
    // Height of the sliding container: -1920 below the screen, 0 at rest, 1920 above it.
    float PanelY() const { return panel->panelContainerRTr->anchoredPosition().y; }
    bool HomeShown() const { return panel->homeButtonGObj->activeSelf(); }

    // Points at the component on the root object, which owns it; the fixture only borrows it.
    GameOverPanel* panel = nullptr;
};

TEST_F(GameOverPanelTest, CountsUpAndOffersHomeAtTwoPointEightSeconds) {
    int completions = 0;
    panel->Show(5, 120, 300, [&] { ++completions; });
    EXPECT_FLOAT_EQ(PanelY(), -1920.0f) << "starts just below a 1920 pixel screen";
    EXPECT_EQ(panel->killsText->text(), "0");
    EXPECT_FALSE(HomeShown());
    // By 0.76 s the slide is over and the background has reached its final alpha of 80/255, about
    // 0.31, so it stays translucent.
    RunSeconds(0.76);
    EXPECT_NEAR(PanelY(), 0.0f, 1e-3f);
    EXPECT_NEAR(panel->backgroundImage->color.a, 80.0f / 255.0f, 1e-4f);
    RunSeconds(2.0);  // 2.76 s after the call
    EXPECT_FALSE(HomeShown());
    EXPECT_EQ(completions, 0);
    // 0.76 + 2.0 + 0.1 = 2.86 s. The home button and the completion callback are both due at 2.8
    // s, so they are absent at 2.76 s and present here, with the callback run once.
    RunSeconds(0.1);
    EXPECT_TRUE(HomeShown());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(panel->killsText->text(), "5");
    EXPECT_EQ(panel->scoreText->text(), "120");
    EXPECT_EQ(panel->expText->text(), "300");
    // The bars end full for 5, 120 and 300 alike: the fill follows the progress of the count, not
    // the size of the number.
    for (const Ref<Image>& bar : {panel->killsBottomRowFillImage, panel->scoreBottomRowFillImage, panel->expBottomRowFillImage})
        EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
    EXPECT_FALSE(panel->restartButtonGObj->activeSelf());
}

TEST_F(GameOverPanelTest, ZeroCountersStayAtZeroWhileTheBarsFill) {
    // Zero counts must not stop the timeline, and a null completion callback is accepted.
    panel->Show(0, 0, 0, nullptr);
    RunSeconds(1.3);
    EXPECT_EQ(panel->scoreText->text(), "0");
    EXPECT_GT(panel->killsBottomRowFillImage->fillAmount(), 0.0f);
    // 1.3 + 1.6 = 2.9 s, past the 2.8 s at which home appears, so zeros do not shorten or stall
    // the wait.
    RunSeconds(1.6);
    EXPECT_TRUE(HomeShown());
    EXPECT_EQ(panel->expText->text(), "0");
}

TEST_F(GameOverPanelTest, HomeHidesBothButtonsAtOnceAndCompletesAfterLeavingTheScreen) {
    int home = 0;
    panel->OnHomeButtonClicked = [&] { ++home; };
    panel->Show(1, 2, 3, nullptr);
    RunSeconds(3.0);
    // The handler reports the click to the subscriber. Here that only counts, so the test calls
    // Hide itself.
    panel->OnHomeButtonClickedHandler();
    EXPECT_EQ(home, 1);
    int hidden = 0;
    panel->Hide([&] { ++hidden; });
    // Checked before any frame runs, so the button has to go inside Hide and cannot be clicked
    // again during the slide.
    EXPECT_FALSE(HomeShown());
    // The slide out ends between 0.45 s and 0.55 s; its callback must wait until then.
    RunSeconds(0.45);
    EXPECT_EQ(hidden, 0);
    RunSeconds(0.1);
    EXPECT_EQ(hidden, 1);
    // The panel leaves through the top, the opposite side from its start at -1920, and is then
    // deactivated.
    EXPECT_NEAR(PanelY(), 1920.0f, 1e-3f);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    panel->OnRestartButtonClickedHandler();  // no subscriber: nothing raised, nothing breaks
}

}  // namespace
}  // namespace sa::test
