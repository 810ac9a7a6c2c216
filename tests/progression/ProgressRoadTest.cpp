/*
 * Opens a reward road's panel over real frames and checks where its stick stands, which overlays
 * show, and what is paid and saved. SetUp builds the scene and lets the panel hide itself; Open
 * then writes the paid count and the level into the player record and activates the panel, which
 * starts the run. The gap between those two numbers is how many way points are due. Run advances
 * game time, and the tests look shortly before and after the expected moments. A parameterized
 * table covers plain and egg way points, one arrival per row.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include <nlohmann/json.hpp>

#include "ProfileFixture.h"
#include "progression/ProgressPanelManager.h"

namespace sa::test {
namespace {

// A road of 18 way points 50 units apart; reward objects on 3, 7, 11 and 17; way point 9 teleports.
class ProgressRoad : public ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        panel = &GameObject::Create("ProgressPanel");
        road = &panel->AddComponent<ProgressPanelManager>();
        overlay = &GameObject::Create("Block", panel->transform());
        backdrop = &GameObject::Create("Backdrop", panel->transform());
        road->blockOverlayGObj = overlay;
        road->eggOpenAnimationsOverlayGObj = backdrop;
        // Neighbours 50 units apart make a slide at 100 units per second last 0.5 seconds. The
        // waits in the tests are built on that, so a new spacing would shift them.
        for (int i = 0; i < 18; ++i) {
            GameObject& wp = GameObject::Create("WayPoint" + std::to_string(i), panel->transform());
            wp.transform().SetLocalPosition({50.0f * static_cast<float>(i), 0.0f, 0.0f});
            if (i == 9) wp.SetTag(ProgressPanelManager::kTeleportTag);
            if (kEggs.contains(i)) GameObject::Create("Egg", wp.transform());
            road->wayPointsTrCollection.push_back(&wp.transform());
        }
        road->stickTr = &GameObject::Create("Stick", road->wayPointsTrCollection[0]->transform()).transform();
        // The reward table ties the animation slots to the eggs in road order: way point 3 uses
        // slot 0, 7 uses 1, 11 uses 2 and 17 uses 3.
        for (std::size_t i = 0; i < 4; ++i) {
            road->eggAnimationsCollection[i] = &GameObject::Create("EggAnimation", panel->transform());
            road->messagesCollection[i] = &GameObject::Create("Message", panel->transform());
        }
        road->OnPlayerRewarded = [this] { ++rewards; };
        FrameLoop::RunFrames(1);  // the panel hides itself when created
    }
    // Both values must be in the record before SetActive, because the panel works from them as it
    // opens. SetLevel copies the whole record, so the paid count written first survives. Open(6,
    // 7) leaves one way point due, Open(8, 10) leaves two.
    void Open(const int lastProgressLevel, const int level) {
        DataManager::SetCurrentLastProgressLevel(lastProgressLevel);
        SetLevel(level);
        panel->SetActive(true);
    }
    Transform& WayPoint(const int i) { return *road->wayPointsTrCollection[static_cast<std::size_t>(i)]; }
    // Child 0 is the egg because SetUp adds it first and the stick joins as the last child. Call
    // this only for the way points in kEggs.
    bool EggShown(const int i) { return WayPoint(i).GetChild(0)->gameObject().activeSelf(); }
    // Reads the saved JSON instead of the record in memory, so it shows that a payment reached the
    // settings store. Parsing runs without exceptions: text that is not valid JSON gives a
    // non-object and so -1.
    static int StoredLastProgressLevel() {
        const auto stored = nlohmann::json::parse(SettingsStore::GetString("player_data"), nullptr, false);
        return stored.is_object() ? stored.value("lastProgressLevel", -1) : -1;
    }

    inline static const std::set<int> kEggs{3, 7, 11, 17};
    GameObject* panel = nullptr;
    ProgressPanelManager* road = nullptr;
    GameObject* overlay = nullptr;
    GameObject* backdrop = nullptr;
    int rewards = 0;
};

TEST_F(ProgressRoad, HidesItselfWhenCreatedAndPaysNothingToANewPlayer) {
    EXPECT_FALSE(panel->activeSelf());
    Open(0, 0);
    Run(2.0);
    EXPECT_EQ(road->currentWayPointIndex(), 0);
    EXPECT_EQ(road->stickTr->parent(), &WayPoint(0));
    EXPECT_EQ(DataManager::CurrentCoins(), 0);
    EXPECT_EQ(rewards, 0);
}

TEST_F(ProgressRoad, APlainWayPointSlidesThereAndPays2000) {
    Open(0, 1);
    EXPECT_TRUE(overlay->activeSelf()) << "touches are blocked while the stick slides";
    EXPECT_EQ(DataManager::CurrentCoins(), 0);
    // The stick has covered 45 of the 50 units here, so nothing may be paid yet; the next 0.1
    // seconds take it past its arrival at 0.5.
    Run(0.45);  // 50 units at 100 per second
    EXPECT_EQ(DataManager::CurrentCoins(), 0);
    Run(0.1);
    EXPECT_EQ(DataManager::CurrentCoins(), 2000);
    EXPECT_EQ(DataManager::CurrentLastProgressLevel(), 1);
    EXPECT_EQ(StoredLastProgressLevel(), 1) << "each payment is saved at once";
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(rewards, 1);
    // A local position is relative to the parent, so zero means the stick rests exactly on the
    // object that holds it.
    EXPECT_EQ(road->stickTr->localPosition(), Vec3(0.0f));
}

TEST_F(ProgressRoad, AnEggOpensWithItsAnimationThenPaysAtThreeSeconds) {
    Open(6, 7);
    Run(0.55);
    ASSERT_EQ(road->currentWayPointIndex(), 7);
    EXPECT_TRUE(road->eggAnimationsCollection[1]->activeSelf());
    EXPECT_TRUE(backdrop->activeSelf());
    EXPECT_FALSE(EggShown(7)) << "the egg picture gives way to its animation";
    EXPECT_FALSE(road->messagesCollection[1]->activeSelf());
    // Counted from the opening of the panel, this run ends at 1.05 seconds and the next two at
    // 2.95 and 3.55. The slide takes 0.5 seconds and the egg 3, so the payment at 3.5 falls
    // between the last two.
    Run(0.5);
    EXPECT_TRUE(road->messagesCollection[1]->activeSelf());
    Run(1.9);
    EXPECT_EQ(DataManager::CurrentCoins(), 0) << "paid 3 seconds after the egg opens";
    Run(0.6);
    EXPECT_EQ(DataManager::CurrentCoins(), 10000);
    EXPECT_FALSE(backdrop->activeSelf());
    EXPECT_FALSE(road->messagesCollection[1]->activeSelf());
    EXPECT_EQ(DataManager::CurrentLastProgressLevel(), 7);
}

TEST_F(ProgressRoad, TheLastEggPaysGoldenEggsThenTheStickJumpsBackToTheStart) {
    // Two way points are due: 17, then 18 % 18 = 0. The egg is paid at 0.5 + 3 = 3.5 seconds,
    // between the checks at 3.45 and 3.65. The saved count goes on to 18 and does not wrap with
    // the index.
    Open(16, 18);
    Run(0.55 + 2.9);
    EXPECT_EQ(DataManager::CurrentCoins(), 0);
    Run(0.2);
    EXPECT_EQ(DataManager::CurrentEggs(), 2);
    // The wrap is a jump: way point 0 is paid in the same step as the egg, without a slide.
    EXPECT_EQ(road->currentWayPointIndex(), 0);
    EXPECT_EQ(DataManager::CurrentCoins(), 6000 + 2000);
    EXPECT_EQ(DataManager::CurrentLastProgressLevel(), 18);
    EXPECT_EQ(StoredLastProgressLevel(), 18);
    EXPECT_FALSE(overlay->activeSelf());
    for (const int egg : kEggs) EXPECT_TRUE(EggShown(egg)) << "a new lap shows every egg ahead";
}

TEST_F(ProgressRoad, OpeningResumesFromThePaidCountModuloTheRoad) {
    // 20 % 18 = 2, which lies before the first egg at 3, so no egg has been passed on this lap.
    // Paid count and level are equal, so nothing is due.
    Open(20, 20);
    EXPECT_EQ(road->currentWayPointIndex(), 2);
    EXPECT_EQ(road->stickTr->parent(), &WayPoint(2));
    for (const int egg : kEggs) EXPECT_TRUE(EggShown(egg)) << egg;
    panel->SetActive(false);
    // 25 % 18 = 7: the egg at 3 is behind the stick and stays open, the one at 11 is still ahead.
    Open(25, 25);
    EXPECT_FALSE(EggShown(3));
    EXPECT_TRUE(EggShown(11));
}

TEST_F(ProgressRoad, ATeleportWayPointIsReachedByAJumpAndSeveralLevelsPayInOneRun) {
    Open(8, 10);
    EXPECT_EQ(road->currentWayPointIndex(), 9) << "the jump arrives at once";
    EXPECT_EQ(DataManager::CurrentCoins(), 2000);
    Run(0.4);
    EXPECT_EQ(road->currentWayPointIndex(), 9) << "half a second between plain way points";
    // The pause of 0.5 seconds and the slide of 0.5 put the arrival at 10 about 1 second after
    // opening; this run ends at 1.15.
    Run(0.2 + 0.55);
    EXPECT_EQ(road->currentWayPointIndex(), 10);
    EXPECT_EQ(DataManager::CurrentCoins(), 4000);
    EXPECT_EQ(rewards, 2);
}


// Every kind of way point the stick can arrive at, from the one before it.
struct Arrival {
    int wayPoint;
    int coins, eggs;
    int animation;  // -1: a plain way point, paid without an egg
};

// ProgressRoad already derives from the GoogleTest base class, so only the parameter interface is
// added here.
class ProgressRewards : public ProgressRoad, public ::testing::WithParamInterface<Arrival> {};

TEST_P(ProgressRewards, EachWayPointPaysItsRowOfTheTable) {
    const Arrival a = GetParam();
    Open(a.wayPoint - 1, a.wayPoint);
    // At 1.15 seconds the slide is over and an egg is 0.65 seconds into its 3 second opening, so
    // its animation still shows. The 3 seconds that follow carry it past the payment.
    Run(0.55 + 0.6);
    ASSERT_EQ(road->currentWayPointIndex(), a.wayPoint);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(road->eggAnimationsCollection[static_cast<std::size_t>(i)]->activeSelf(), i == a.animation) << i;
    Run(3.0);
    EXPECT_EQ(DataManager::CurrentCoins(), a.coins);
    EXPECT_EQ(DataManager::CurrentEggs(), a.eggs);
    EXPECT_EQ(DataManager::CurrentLastProgressLevel(), a.wayPoint);
    EXPECT_EQ(rewards, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressRewards,
                         ::testing::Values(Arrival{1, 2000, 0, -1}, Arrival{3, 6000, 0, 0}, Arrival{7, 10000, 0, 1},
                                           Arrival{11, 20000, 0, 2}, Arrival{17, 6000, 2, 3}),
                         [](const ::testing::TestParamInfo<Arrival>& p) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them unique, so a way point may appear in one row
                             // only.
                             return "WayPoint" + std::to_string(p.param.wayPoint);
                         });

TEST_F(ProgressRoad, ReopeningWithTheStickOnAPaidEggPaysNothingThenMovesOn) {
    Open(7, 7);
    Run(4.0);
    EXPECT_EQ(road->currentWayPointIndex(), 7);
    EXPECT_EQ(road->stickTr->parent(), &WayPoint(7));
    EXPECT_EQ(WayPoint(7).GetChild(WayPoint(7).childCount() - 1), road->stickTr.get()) << "the stick is the last child";
    EXPECT_FALSE(EggShown(7)) << "a paid egg stays open";
    EXPECT_TRUE(EggShown(11));
    EXPECT_EQ(DataManager::CurrentCoins(), 0);
    EXPECT_FALSE(overlay->activeSelf());
    panel->SetActive(false);
    // The paid count stays at 7 while the level rises to 8, so exactly one plain way point is due.
    Open(7, 8);
    Run(1.0);
    EXPECT_EQ(road->currentWayPointIndex(), 8);
    EXPECT_EQ(DataManager::CurrentCoins(), 2000);
    EXPECT_FALSE(EggShown(7));
}

TEST_F(ProgressRoad, ClosingWhileAnEggOpensPaysItOnceOnTheNextOpening) {
    Open(6, 7);
    // The egg began to open at 0.5 seconds, so closing at 1.5 leaves it 2 seconds short of its
    // payment. The 3 seconds run while closed would cover that if the timer kept going.
    Run(1.5);
    ASSERT_TRUE(road->eggAnimationsCollection[1]->activeSelf());
    panel->SetActive(false);
    Run(3.0);
    EXPECT_EQ(DataManager::CurrentCoins(), 0) << "a closed panel pays nothing";
    panel->SetActive(true);  // still unpaid: the stick comes from 6 again and the egg is whole again
    EXPECT_TRUE(EggShown(7));
    Run(0.55 + 3.1);
    EXPECT_EQ(DataManager::CurrentCoins(), 10000);
    EXPECT_EQ(DataManager::CurrentLastProgressLevel(), 7);
    EXPECT_EQ(rewards, 1);
}

}  // namespace
}  // namespace sa::test
