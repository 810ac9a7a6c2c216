/*
 * Sends the driver's text, texts, click and type commands to a small menu and checks both the JSON
 * reply and the effect on the UI. Requests go through the fixture's Drive as serialised JSON, and
 * click listeners count into the fixture's own members, so a refused command can be shown to have
 * pressed nothing. Reading works on hidden elements too, whereas clicking and typing demand
 * something a player could see and use.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "UiFixture.h"

namespace sa::test {
namespace {

class UiDriver : public UiFixture {
protected:
    void SetUp() override {
        // Has to come first: it resets the engine and installs the commands, and the menu is then
        // built in that fresh engine.
        UiFixture::SetUp();
        GameObject& canvas = MakeCanvas();
        menu = &MakeElement("Menu", canvas, {0.0f, 0.0f}, {1080.0f, 1920.0f});
        play = &MakeButton("Play", *menu, {0.0f, 200.0f}, "Play", &playClicks);
        shop = &MakeButton("Shop", *menu, {0.0f, -200.0f}, "Shop", &shopClicks);
        auto& title = MakeElement("Title", *menu, {0.0f, 700.0f}, {600.0f, 100.0f}).AddComponent<Text>();
        title.SetText("<b>Snake</b> Arena");
    }

    GameObject* menu = nullptr;
    Button* play = nullptr;
    Button* shop = nullptr;
    // The listeners hold pointers to these counters, so they live in the fixture. Each test gets a
    // new fixture and starts from zero.
    int playClicks = 0;
    int shopClicks = 0;
};

TEST_F(UiDriver, TextAndTextsReadWhatIsShown) {
    auto reply = Drive({{"cmd", "text"}, {"path", "Canvas/Menu/Title"}});
    EXPECT_EQ(reply["ok"], true);
    EXPECT_EQ(reply["text"], "Snake Arena");
    reply = Drive({{"cmd", "text"}, {"path", "Canvas/Menu/Play"}});  // a button reads as its label
    EXPECT_EQ(reply["text"], "Play");

    shop->gameObject().SetActive(false);
    reply = Drive({{"cmd", "texts"}});
    ASSERT_EQ(reply["ok"], true);
    std::vector<std::string> paths;
    for (const auto& item : reply["items"]) paths.push_back(item["path"]);
    // The hidden Shop label is left out, markup is no obstacle to listing the title, and the items
    // are expected in the order the elements were created.
    EXPECT_EQ(paths, (std::vector<std::string>{"Canvas/Menu/Play/Label", "Canvas/Menu/Title"}));

    reply = Drive({{"cmd", "text"}, {"path", "Canvas/Menu/Shop"}});  // hidden, still readable
    EXPECT_EQ(reply["text"], "Shop");
    EXPECT_EQ(reply["shown"], false);
    reply = Drive({{"cmd", "text"}, {"path", "Canvas/Nowhere"}});
    EXPECT_EQ(reply["ok"], false);
}

TEST_F(UiDriver, ClickPressesShownUsableButtonsByPathOrLabel) {
    EXPECT_EQ(Drive({{"cmd", "click"}, {"path", "Canvas/Menu/Play"}})["ok"], true);
    EXPECT_EQ(Drive({{"cmd", "click"}, {"text", "Shop"}})["ok"], true);
    // The pattern finds the button by its name without spelling out the parents, and it adds the
    // second Shop click.
    EXPECT_EQ(Drive({{"cmd", "click"}, {"path", "**/Shop"}})["ok"], true);
    EXPECT_EQ(playClicks, 1);
    EXPECT_EQ(shopClicks, 2);
}

struct Refusal {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything; what they
    // need arrives as arguments.
    void (*spoil)(Button& play, GameObject& menu);
    // A part of the expected message, not the whole of it.
    const char* error;
};

class UiDriverRefusal : public UiDriver, public ::testing::WithParamInterface<Refusal> {};

TEST_P(UiDriverRefusal, ClickRefusesWhatAPlayerCouldNotPress) {
    // Spoiled after SetUp has built a working menu, so the one change is the reason for the
    // refusal.
    GetParam().spoil(*play, *menu);
    const auto byPath = Drive({{"cmd", "click"}, {"path", "Canvas/Menu/Play"}});
    EXPECT_EQ(byPath["ok"], false);
    EXPECT_NE(byPath["error"].get<std::string>().find(GetParam().error), std::string::npos) << byPath["error"];
    // By label: the same reason, or no shown label at all when the whole button is out of sight.
    const auto byText = Drive({{"cmd", "click"}, {"text", "Play"}});
    EXPECT_EQ(byText["ok"], false);
    const auto error = byText["error"].get<std::string>();
    EXPECT_TRUE(error.find(GetParam().error) != std::string::npos || error == "no shown button reads \"Play\"")
        << error;
    // Covers both attempts: a refusal must not run the listener.
    EXPECT_EQ(playClicks, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UiDriverRefusal,
    ::testing::Values(
        Refusal{"inactive", [](Button& b, GameObject&) { b.gameObject().SetActive(false); }, "hidden"},
        Refusal{"not interactable", [](Button& b, GameObject&) { b.interactable = false; }, "not usable"},
        Refusal{"disabled component", [](Button& b, GameObject&) { b.SetEnabled(false); }, "hidden"},
        Refusal{"faded group", [](Button&, GameObject& m) { m.AddComponent<CanvasGroup>().alpha = 0.0f; }, "hidden"},
        Refusal{"locked group", [](Button&, GameObject& m) { m.AddComponent<CanvasGroup>().interactable = false; },
                "not usable"},
        Refusal{"off screen",
                [](Button& b, GameObject&) { b.GetComponent<RectTransform>()->SetAnchoredPosition({0.0f, -3000.0f}); },
                "lies off screen"},
        // A sliver still shows at the edge, but the button's middle is past it.
        Refusal{"middle past the edge",
                [](Button& b, GameObject&) {
                    auto* rect = b.GetComponent<RectTransform>();
                    // Moves the middle 20 pixels beyond the right edge: from 540, past is 1080 -
                    // 540 + 20 = 560. The button is 200 wide, so it then spans 1000..1200 and 80
                    // pixels of it remain on screen.
                    const float past = static_cast<float>(Screen::width()) - rect->ScreenRect().Center().x + 20.0f;
                    // A pixel distance can be added to the anchored position because the fixture's
                    // canvas units are pixels.
                    rect->SetAnchoredPosition(rect->anchoredPosition() + Vec2{past, 0.0f});
                },
                "lies off screen"},
        Refusal{"covered by an overlay",
                [](Button&, GameObject& m) {
                    // Added to the menu after Play, so it is drawn over the button.
                    GameObject& overlay = GameObject::Create("Blocker", m.transform());
                    overlay.AddComponent<RectTransform>().sizeDelta = {1080.0f, 1920.0f};
                    // Fully transparent, yet it must still count as covering what lies beneath.
                    overlay.AddComponent<Image>().color.a = 0.0f;
                },
                "covered by Canvas/Menu/Blocker"}),
    [](const ::testing::TestParamInfo<Refusal>& param) {
        std::string name = param.param.what;
        // Test names may hold only letters, digits and underscores, so "faded group" becomes
        // "faded_group".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(UiDriver, ClickByTextSkipsAHiddenTwinAndReportsWhyNoneWorks) {
    Button& twin = MakeButton("PlayTwin", *menu, {0.0f, 500.0f}, "Play", nullptr);
    twin.interactable = false;  // drawn after Play, but unusable: Play is still the one pressed
    EXPECT_EQ(Drive({{"cmd", "click"}, {"text", "Play"}})["path"], "Canvas/Menu/Play");
    EXPECT_EQ(playClicks, 1);
    play->gameObject().SetActive(false);
    // The twin is now the one shown match, so the error gives its reason instead of saying that no
    // button has this label.
    const auto reply = Drive({{"cmd", "click"}, {"text", "Play"}});
    EXPECT_EQ(reply["ok"], false);
    EXPECT_NE(reply["error"].get<std::string>().find("not usable"), std::string::npos);
    EXPECT_EQ(Drive({{"cmd", "click"}, {"text", "Nothing"}})["ok"], false);
}

TEST_F(UiDriver, TypeFillsAShownInput) {
    GameObject& go = MakeElement("Name", *menu, {0.0f, -600.0f}, {400.0f, 80.0f});
    auto& field = go.AddComponent<InputField>();
    // Typing respects the limit: "Serpentine" is cut to its first five characters, and the reply,
    // the field and the end-edit event agree on "Serpe".
    field.characterLimit = 5;
    std::string ended;
    // The command also finishes the edit, so listeners hear of the text without a separate step.
    field.onEndEdit.AddListener([&](const std::string& t) { ended = t; });
    auto reply = Drive({{"cmd", "type"}, {"path", "Canvas/Menu/Name"}, {"text", "Serpentine"}});
    EXPECT_EQ(reply["ok"], true);
    EXPECT_EQ(reply["text"], "Serpe");
    EXPECT_EQ(ended, "Serpe");
    go.SetActive(false);
    reply = Drive({{"cmd", "type"}, {"path", "Canvas/Menu/Name"}, {"text", "x"}});
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(field.text(), "Serpe");
    // The title is shown but has no InputField, so there is nothing to type into.
    EXPECT_EQ(Drive({{"cmd", "type"}, {"path", "Canvas/Menu/Title"}, {"text", "x"}})["ok"], false);
}

}  // namespace
}  // namespace sa::test
