/*
 * Builds the snake chooser, the unlock list, the snake store and the message popup as small object
 * trees and drives them through their buttons and handlers. A panel is created inactive, given its
 * references and only then activated, because activation is the moment it reads them and draws its
 * state. Tests change the profile through DataManager or a button press, then compare labels,
 * active flags and stored settings. Ownership, wallet and selection live in static DataManager
 * state, so a step sees what earlier steps of the same test left there.
 */
#include <gtest/gtest.h>

#include "../progression/ProfileFixture.h"
#include "frontend/MessagePopup.h"
#include "platform/ui.h"
#include "profile/AchievementsPanel.h"
#include "profile/CharsSellection.h"
#include "profile/SnakeCatalogue.h"
#include "profile/SnakeStorePanel.h"

namespace sa::test {
namespace {

// Adds to what the profile already owns. A new profile has armourd, so Own({"sword", "astral"})
// makes three snakes.
void Own(std::initializer_list<const char*> ids) {
    for (const char* id : ids) DataManager::AcquireSnake(id);
}

class Chooser : public ProfileFixture {
protected:
    // Each call builds a fresh chooser and points chars at it, so a test can reopen after changing
    // the selection. Ownership and selection must be set before the call, as the chooser picks its
    // starting snake on activation.
    void Open() {
        GameObject& go = GameObject::Create("Chooser");
        go.SetActive(false);
        chars = &go.AddComponent<CharsSellection>();
        chars->selectedSnakeImage = &GameObject::Create("Head").AddComponent<Image>();
        chars->previousButtonGObj = &GameObject::Create("Previous");
        chars->nextButtonGObj = &GameObject::Create("Next");
        // The sprite name carries the id, which lets Shown() tell which snake is on display
        // without any real art.
        for (const auto id : SnakeCatalogue::kIds) chars->snakeSpriteDataCollection.push_back({std::string(id), Sprite{"head/" + std::string(id)}});
        go.SetActive(true);
    }
    std::string Shown() const { return chars->selectedSnakeImage->sprite.name; }
    CharsSellection* chars = nullptr;
};

TEST_F(Chooser, ANewPlayerHasOnlyTheFirstSnakeAndNoArrows) {
    Open();
    EXPECT_EQ(chars->spriteIndex(), 0);
    EXPECT_FALSE(chars->previousButtonGObj->activeSelf());
    EXPECT_FALSE(chars->nextButtonGObj->activeSelf());
    EXPECT_EQ(Shown(), "head/armourd");
    // This index counts in the whole catalogue, while spriteIndex counts in the owned snakes. They
    // agree here because armourd is first in both.
    EXPECT_EQ(DataManager::GetSelectedSnakeIndex(), 0);
}

TEST_F(Chooser, ArrowsWrapInCatalogueOrderAndSelectAsTheyGo) {
    Own({"sword", "astral"});
    DataManager::SetSelectedSnake("sword");
    Open();
    EXPECT_TRUE(chars->nextButtonGObj->activeSelf());
    // The owned list follows the catalogue, not the order of purchase: armourd, astral, sword.
    // That puts sword at 2 although it was acquired before astral.
    EXPECT_EQ(chars->spriteIndex(), 2);
    // From 2, the last owned position, next wraps to 0.
    chars->OnNextButtonClickedHandler();
    EXPECT_EQ(DataManager::CurrentSelectedSnake(), "armourd");
    EXPECT_EQ(Shown(), "head/armourd");
    // From 0, previous wraps back to 2. The arrow changes the stored selection as well as the
    // picture, so no separate confirm step is needed.
    chars->OnPreviousButtonClickedHandler();
    EXPECT_EQ(DataManager::CurrentSelectedSnake(), "sword");
    // Position 29 in the catalogue, against 2 in the owned list.
    EXPECT_EQ(DataManager::GetSelectedSnakeIndex(), 29);
    chars->OnPreviousButtonClickedHandler();
    EXPECT_EQ(DataManager::CurrentSelectedSnake(), "astral");
    EXPECT_EQ(SettingsStore::GetString("selected_snake"), "astral");
}

TEST_F(Chooser, ASelectionOutsideTheOwnedListStartsBeforeTheFirst) {
    Own({"warrior"});
    // With armourd and warrior owned, zombie is not found and the index is -1. Next steps from -1
    // to 0, armourd; previous falls below zero and wraps to the last, warrior.
    for (const bool next : {true, false}) {
        // Set again in each pass, because the arrow pressed in the first pass has already selected
        // an owned snake.
        DataManager::SetSelectedSnake("zombie");
        Open();
        EXPECT_EQ(chars->spriteIndex(), -1);
        if (next) chars->OnNextButtonClickedHandler();
        else chars->OnPreviousButtonClickedHandler();
        EXPECT_EQ(DataManager::CurrentSelectedSnake(), next ? "armourd" : "warrior");
    }
    // The second pass ended on warrior, whose catalogue position is 24.
    EXPECT_EQ(DataManager::GetSelectedSnakeIndex(), 24);
    DataManager::SetSelectedSnake("");
    EXPECT_EQ(DataManager::GetSelectedSnakeIndex(), 0);
}

// A snake list of a few entries, as the menu authors them.
class SnakeLists : public ProfileFixture {
protected:
    // Builds the child names the panels look up. An unlock entry has Background/cost and
    // GetButton, a store entry has SnakeInfo, and both have SelectButton with a Label. It also
    // points list at the new scroll view, which the helpers below depend on, so call it before
    // them.
    GameObject& MakeList(const std::vector<std::string>& ids, const bool unlockPanel) {
        GameObject& view = GameObject::Create("List");
        auto& scroll = view.AddComponent<ScrollRect>();
        GameObject& content = GameObject::Create("Content", view.transform());
        scroll.content = &content.AddComponent<RectTransform>();
        for (const auto& id : ids) {
            GameObject& entry = GameObject::Create(id, content.transform());
            if (unlockPanel) {
                GameObject& background = GameObject::Create("Background", entry.transform());
                GameObject::Create("cost", background.transform());
                GameObject::Create("GetButton", entry.transform()).AddComponent<Button>();
            } else {
                GameObject::Create("SnakeInfo", entry.transform());
            }
            GameObject& select = GameObject::Create("SelectButton", entry.transform());
            select.AddComponent<Button>();
            GameObject::Create("Label", select.transform()).AddComponent<Text>();
        }
        list = &scroll;
        return view;
    }
    // The id must be one passed to MakeList, since the result of Find is dereferenced at once.
    GameObject& Entry(const std::string& id) { return list->content->transform().Find(id)->gameObject(); }
    // Reads the part's own flag, not that of its parents. The part may be a nested path such as
    // Background/cost.
    bool Active(const std::string& id, const char* part) { return Entry(id).transform().Find(part)->gameObject().activeSelf(); }
    std::string SelectLabel(const std::string& id) {
        return Entry(id).transform().Find("SelectButton/Label")->gameObject().GetComponent<Text>()->text();
    }
    bool SelectUsable(const std::string& id) {
        return Entry(id).transform().Find("SelectButton")->gameObject().GetComponent<Button>()->interactable;
    }
    void Press(const std::string& id, const char* button) {
        Entry(id).transform().Find(button)->gameObject().GetComponent<Button>()->Press();
    }
    ScrollRect* list = nullptr;
};

class UnlockPanel : public SnakeLists {
protected:
    // The panel stays inactive until the popup, list and wallet texts are assigned. Activating it
    // earlier would let it run without them.
    void SetUp() override {
        SnakeLists::SetUp();
        GameObject& panel = GameObject::Create("UnlockPanel");
        panel.SetActive(false);
        unlock = &panel.AddComponent<AchievementsPanel>();
        GameObject& popupObject = GameObject::Create("Popup");
        popup = &popupObject.AddComponent<MessagePopup>();
        popup->messageText = &GameObject::Create("Message", popupObject.transform()).AddComponent<Text>();
        // The popup starts hidden, so finding it active later proves that the panel showed it.
        popupObject.SetActive(false);
        unlock->messagePopup = popup;
        std::vector<std::string> everySnake;
        for (const std::string_view id : SnakeCatalogue::kIds) everySnake.emplace_back(id);
        // The list holds the entire catalogue, so a test can press the button of any snake id.
        unlock->snakesSRect = MakeList(everySnake, true).GetComponent<ScrollRect>();
        unlock->coinsText = &GameObject::Create("Coins").AddComponent<Text>();
        unlock->eggsText = &GameObject::Create("Eggs").AddComponent<Text>();
        panel.SetActive(true);
    }
    // DataManager offers changes rather than a setter here, so the difference is added. It may be
    // negative: going from 5000 coins to 0 adds -5000.
    static void Wallet(const int coins, const int eggs) {
        DataManager::AddCoins(coins - DataManager::CurrentCoins());
        DataManager::AddEggs(eggs - DataManager::CurrentEggs());
    }
    AchievementsPanel* unlock = nullptr;
    MessagePopup* popup = nullptr;
};

struct UnlockCase {
    const char* id;
    int coins, eggs;
    const char* message;  // nullptr: unlocked
    // On a refusal these equal the starting amounts, as a failed unlock must charge nothing.
    int coinsAfter, eggsAfter;
};

// A separate class keeps the parameterised suite apart from the plain tests on UnlockPanel.
class UnlockPrices : public UnlockPanel, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockPrices, ChargesTheTablePriceOrSaysWhatIsMissing) {
    const UnlockCase c = GetParam();
    Wallet(c.coins, c.eggs);
    Press(c.id, "GetButton");
    EXPECT_EQ(DataManager::CurrentCoins(), c.coinsAfter);
    EXPECT_EQ(DataManager::CurrentEggs(), c.eggsAfter);
    // Exactly one of two outcomes is allowed: the snake is owned and the popup hidden, or it is
    // not owned and the popup is up.
    EXPECT_EQ(DataManager::IsSnakeAcquired(c.id), c.message == nullptr);
    EXPECT_EQ(popup->gameObject().activeSelf(), c.message != nullptr);
    if (c.message) {
        EXPECT_EQ(popup->messageText->text(), c.message);
        // After a refusal the button stays, so the player can try again with more money.
        EXPECT_TRUE(Active(c.id, "GetButton"));
    } else {
        EXPECT_EQ(unlock->coinsText->text(), std::to_string(c.coinsAfter));
        EXPECT_FALSE(Active(c.id, "GetButton"));
        EXPECT_FALSE(Active(c.id, "Background/cost"));
        EXPECT_EQ(SelectLabel(c.id), "SELECT") << "unlocking does not select";
        EXPECT_EQ(DataManager::CurrentSelectedSnake(), "armourd");
        EXPECT_NE(SettingsStore::GetString("player_data").find("\"" + std::string(c.id) + "\":true"), std::string::npos)
            << "saved at once for a signed-in player";
    }
}

// The rows cover an exact price, one coin short, and the wrong currency. Nine eggs do not help
// with a snake priced in coins, and 100000 coins do not replace the missing eggs for sword.
INSTANTIATE_TEST_SUITE_P(
    Table, UnlockPrices,
    ::testing::Values(UnlockCase{"astral", 5000, 0, nullptr, 0, 0},
                      UnlockCase{"astral", 4999, 9, AchievementsPanel::kNotEnoughCoins, 4999, 9},
                      UnlockCase{"cop", 0, 2, nullptr, 0, 0},
                      UnlockCase{"sword", 100000, 1, AchievementsPanel::kNotEnoughEggs, 100000, 1},
                      UnlockCase{"zombie", 0, 1, nullptr, 0, 0}));

// Every priced snake of the catalogue: its exact price unlocks it and leaves nothing; one coin or egg
// short shows the message and changes nothing.
struct Price {
    const char* id;
    // Exactly one of the two is above zero. The test relies on this to tell which currency to take
    // one unit from.
    int coins, eggs;
};

class EveryPrice : public UnlockPanel, public ::testing::WithParamInterface<Price> {};

TEST_P(EveryPrice, TheExactPriceUnlocksAndOneShortDoesNot) {
    const Price p = GetParam();
    const bool inCoins = p.coins > 0;
    // One unit short in the snake's own currency: astral gets 4999 coins, and lava, priced at one
    // egg, gets an empty wallet.
    Wallet(inCoins ? p.coins - 1 : 0, inCoins ? 0 : p.eggs - 1);
    Press(p.id, "GetButton");
    EXPECT_FALSE(DataManager::IsSnakeAcquired(p.id));
    EXPECT_EQ(popup->messageText->text(), inCoins ? AchievementsPanel::kNotEnoughCoins : AchievementsPanel::kNotEnoughEggs);
    EXPECT_EQ(DataManager::CurrentCoins(), inCoins ? p.coins - 1 : 0);
    EXPECT_EQ(DataManager::CurrentEggs(), inCoins ? 0 : p.eggs - 1);
    popup->Hide();

    // The refusal left the wallet alone, so this adds just the one missing unit and the same
    // button must now succeed.
    Wallet(p.coins, p.eggs);
    Press(p.id, "GetButton");
    EXPECT_TRUE(DataManager::IsSnakeAcquired(p.id));
    EXPECT_EQ(DataManager::CurrentCoins(), 0);
    EXPECT_EQ(DataManager::CurrentEggs(), 0);
}

// Twenty-nine rows: four snakes priced in coins, ten at one egg, five at two and ten at three. The
// ids serve as test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, EveryPrice,
    ::testing::Values(Price{"astral", 5000, 0}, Price{"caterpillar", 15000, 0}, Price{"donut", 30000, 0},
                      Price{"green", 50000, 0}, Price{"jormungundr", 0, 1}, Price{"lava", 0, 1}, Price{"lazy_bird", 0, 1},
                      Price{"pizza", 0, 1}, Price{"rainbow", 0, 1}, Price{"skeleton", 0, 1}, Price{"spectral", 0, 1},
                      Price{"spiky", 0, 1}, Price{"turtle", 0, 1}, Price{"zombie", 0, 1}, Price{"clown", 0, 2},
                      Price{"cop", 0, 2}, Price{"cyberpunk", 0, 2}, Price{"native_brave", 0, 2}, Price{"ninja", 0, 2},
                      Price{"lamborghini", 0, 3}, Price{"mr_snake", 0, 3}, Price{"origami", 0, 3}, Price{"pirate", 0, 3},
                      Price{"pumpkin", 0, 3}, Price{"steampunk", 0, 3}, Price{"sword", 0, 3}, Price{"taco", 0, 3},
                      Price{"toy", 0, 3}, Price{"warrior", 0, 3}),
    [](const ::testing::TestParamInfo<Price>& p) { return std::string(p.param.id); });

TEST_F(UnlockPanel, EverySnakeButTheFirstHasAPriceAndTheFirstIsFree) {
    int priced = 0;
    for (const std::string_view id : SnakeCatalogue::kIds) {
        const SnakePrice price = AchievementsPanel::PriceOf(id);
        // Both being zero also passes, which armourd needs as the free snake.
        EXPECT_TRUE(price.coins == 0 || price.eggs == 0) << id << ": coins or eggs, never both";
        if (price.coins > 0 || price.eggs > 0) ++priced;
    }
    // Matches the rows of the price table above. A new priced snake must be added there and
    // counted here.
    EXPECT_EQ(priced, 29);
    EXPECT_EQ(AchievementsPanel::PriceOf("armourd").coins + AchievementsPanel::PriceOf("armourd").eggs, 0);
}

TEST_F(UnlockPanel, SelectingMovesTheSelectedMarkAndTheFirstSnakeNeverShowsAPrice) {
    EXPECT_FALSE(Active("armourd", "Background/cost"));
    EXPECT_EQ(SelectLabel("armourd"), "SELECTED");
    EXPECT_FALSE(SelectUsable("armourd"));
    Wallet(0, 1);
    Press("zombie", "GetButton");
    // Unlocking makes the select button usable but leaves the selection on armourd until it is
    // pressed.
    EXPECT_TRUE(SelectUsable("zombie"));
    Press("zombie", "SelectButton");
    EXPECT_EQ(SelectLabel("zombie"), "SELECTED");
    EXPECT_FALSE(SelectUsable("zombie"));
    // The mark has to leave the previous entry too, and that entry must become selectable again.
    EXPECT_EQ(SelectLabel("armourd"), "SELECT");
    EXPECT_TRUE(SelectUsable("armourd"));
    EXPECT_EQ(DataManager::CurrentSelectedSnake(), "zombie");
}

TEST_F(SnakeLists, TheSnakeStoreShowsAnUnlockMadeElsewhereWhenReopened) {
    GameObject& panel = GameObject::Create("Store");
    panel.SetActive(false);
    auto& store = panel.AddComponent<SnakeStorePanel>();
    store.snakesSRect = MakeList({"armourd", "lava"}, false).GetComponent<ScrollRect>();
    panel.SetActive(true);
    EXPECT_TRUE(Active("lava", "SnakeInfo"));
    EXPECT_FALSE(Active("lava", "SelectButton"));
    // The store is closed while the snake is acquired, so the change can reach its entries only
    // when it is activated again.
    panel.SetActive(false);
    DataManager::AcquireSnake("lava");
    panel.SetActive(true);
    EXPECT_FALSE(Active("lava", "SnakeInfo"));
    EXPECT_EQ(SelectLabel("lava"), "SELECT");
    Press("lava", "SelectButton");
    EXPECT_EQ(SelectLabel("lava"), "SELECTED");
    EXPECT_EQ(DataManager::CurrentSelectedSnake(), "lava");
}

TEST_F(ProfileFixture, ThePopupRunsItsCloseCallbackOnEveryHideUntilTheNextShow) {
    GameObject& go = GameObject::Create("Popup");
    auto& popup = go.AddComponent<MessagePopup>();
    popup.messageText = &GameObject::Create("Message", go.transform()).AddComponent<Text>();
    popup.Hide();  // nothing stored yet
    int closes = 0;
    popup.Show("Hello", [&closes] { ++closes; });
    EXPECT_TRUE(go.activeSelf());
    EXPECT_EQ(popup.messageText->text(), "Hello");
    popup.OnCloseButtonClickedHandler();
    popup.Hide();
    // One call came from the close button and one from Hide. Hiding does not clear the stored
    // callback, so a callback given to Show must tolerate being run more than once.
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(go.activeSelf());
    // A null callback replaces the old one, so the count stays at 2 after the next Hide.
    popup.Show("Again", nullptr);
    popup.Hide();
    EXPECT_EQ(closes, 2);
}

}  // namespace
}  // namespace sa::test
