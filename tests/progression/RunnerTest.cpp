/*
 * Checks a runner that walks a marked track and pays coins for the stop its total reaches, first
 * alone and then behind a RUN control that takes the bonus from the player's experience. Walk arms
 * the runner and starts it, and a CoinCounter handed over through SetGameManagerReference collects
 * the payments. RunControl builds on the same scene but reads the coins in the player record
 * instead. Frames carry each walk forward, and the settings store shows what was saved.
 */
#include <gtest/gtest.h>

#include "ProfileFixture.h"
#include "progression/CoinPayer.h"
#include "platform/visuals.h"
#include "progression/RunnerAnimation.h"
#include "progression/RunnerStarter.h"

namespace sa::test {
namespace {

// Stands in for the match controller: remembers what the runner paid.
class CoinCounter : public Component, public CoinPayer {
public:
    // Adds up instead of keeping the latest amount, so a stop paid twice shows in the total.
    void AddCoins(const std::int32_t p_amount) override { paid += p_amount; }
    std::int32_t paid = 0;
};

// A straight track: the start mark at 0 and stop k at 10 × k.
class Runner : public ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        GameObject& track = GameObject::Create("Track");
        GameObject& eggsObject = GameObject::Create("Eggs");
        eggs = &eggsObject.AddComponent<EggsAnim>();
        for (std::size_t i = 0; i < 4; ++i) {
            GameObject& egg = GameObject::Create("egg0" + std::to_string(i + 1));
            eggs->eggObjs[i] = &egg;
            eggs->eggs[i] = &egg.AddComponent<Animator>();
            // The walk tests poll the playEggAnim parameter to see whether an egg opened, so each
            // controller has to declare it.
            eggs->eggs[i]->SetController(
                std::make_shared<AnimatorController>(AnimatorController::WithParameters({{"playEggAnim"}})));
        }
        runner = &track.AddComponent<RunnerAnimation>();
        runner->eggsAnim = &eggsObject;
        runner->runner0 = &GameObject::Create("Start").transform();
        runner->runner = &GameObject::Create("Runner").transform();
        // Every fourth stop is an egg: 4, 8, 12 and 16 fill eggs 0 to 3. For the others, stop / 4
        // takes out the eggs already passed, so stop 5 becomes cakes[3] and stop 15 cakes[11].
        for (int stop = 1; stop <= 16; ++stop) {
            Transform& marker = GameObject::Create("Stop" + std::to_string(stop)).transform();
            marker.SetPosition({10.0f * static_cast<float>(stop), 0.0f, 0.0f});
            if (stop % 4 == 0) runner->eggs[static_cast<std::size_t>(stop / 4 - 1)] = &marker;
            else runner->cakes[static_cast<std::size_t>(stop - 1 - stop / 4)] = &marker;
        }
        counter = &GameObject::Create("GameManager").AddComponent<CoinCounter>();
        FrameLoop::RunFrames(1);
        runner->SetGameManagerReference(counter);
    }
    // PlayRunner does nothing unless playRunner is set, and clears it when it starts, so the bonus
    // and the flag are set anew before each call.
    void Walk(const float bonus) {
        runner->gamePlayBonus = bonus;
        runner->playRunner = true;
        runner->PlayRunner();
    }
    Vec3 At(const int stop) const { return runner->Marker(stop)->position(); }

    RunnerAnimation* runner = nullptr;
    EggsAnim* eggs = nullptr;
    CoinCounter* counter = nullptr;
};

// These walks start from a progress of 200 and a stop spans 62.5, so a bonus of 62.5 gives 262.5 /
// 62.5 = 4.2, which is stop 4, the first egg. A total of 1000 or more completes the track: the
// runner returns to the start mark and 0 is stored instead of the total.
struct WalkCase {
    float bonus;
    std::int32_t coins;
    int endStop;  // 0: back on the start mark
    float storedProgress;
    int openedEgg;  // -1: none
};

class RunnerWalks : public Runner, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(RunnerWalks, PaysTheStopTheTotalReachesAndSavesThere) {
    const WalkCase c = GetParam();
    Walk(c.bonus);
    EXPECT_FALSE(runner->playRunner);
    Run(1.0 + 0.05);
    EXPECT_EQ(counter->paid, c.coins) << "paid on choosing the stop";
    bool opened = false;
    // 800 frames at 120 per second are about 6.7 seconds, enough for the walk to end. The egg flag
    // is read after each frame, so it counts even if it is cleared again before the end.
    for (int frame = 0; frame < 800; ++frame) {
        FrameLoop::RunFrame();
        if (c.openedEgg >= 0 && eggs->eggs[static_cast<std::size_t>(c.openedEgg)]->GetBool("playEggAnim")) opened = true;
    }
    // Checked again after the walk, because arriving must not pay a second time.
    EXPECT_EQ(counter->paid, c.coins);
    EXPECT_EQ(opened, c.openedEgg >= 0);
    const Vec3 end = c.endStop == 0 ? runner->runner0->position() : At(c.endStop);
    EXPECT_EQ(runner->runner->position(), end);
    EXPECT_FLOAT_EQ(SettingsStore::GetFloat(RunnerAnimation::kProgress, -1.0f), c.storedProgress);
    EXPECT_FLOAT_EQ(SettingsStore::GetFloat(RunnerAnimation::kRunnerX, -1.0f), end.x);
    EXPECT_EQ(runner->gamePlayBonus, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, RunnerWalks,
                         ::testing::Values(WalkCase{0.0f, 2000, 3, 200.0f, -1},      // cake3
                                           WalkCase{62.5f, 6000, 4, 262.5f, 0},     // egg1
                                           WalkCase{300.0f, 10000, 8, 500.0f, 1},   // egg2
                                           WalkCase{850.0f, 40000, 0, 0.0f, 3}));   // egg4 completes the track

TEST_F(Runner, FromTheCakeBeforeAnEggABigBonusTakesTheShortcut) {
    runner->runner->SetPosition(At(3));  // cake3
    // Position and progress are set as a pair: 200 / 62.5 = 3.2 belongs to stop 3, where the
    // runner was just placed.
    runner->currentSegementLevelValue = 200.0f;
    // 200 + 125 = 325 and 325 / 62.5 = 5.2, so the walk ends at stop 5. The 8000 equals the first
    // egg's 6000 plus a cake's 2000.
    Walk(125.0f);
    Run(12.0);
    EXPECT_EQ(counter->paid, 8000);
    EXPECT_EQ(runner->runner->position(), At(5)) << "on to cake4 past the opened egg";
    EXPECT_FLOAT_EQ(SettingsStore::GetFloat(RunnerAnimation::kProgress, -1.0f), 325.0f);
    EXPECT_FLOAT_EQ(SettingsStore::GetFloat(RunnerAnimation::kRunnerX, -1.0f), At(5).x);
}

TEST_F(Runner, DoesNothingUnlessArmed) {
    runner->playRunner = false;
    runner->PlayRunner();
    Run(5.0);
    EXPECT_EQ(counter->paid, 0);
    EXPECT_FALSE(runner->playRunner);
    // The fixture empties the settings store before each test, so a missing key shows that nothing
    // was saved.
    EXPECT_FALSE(SettingsStore::HasKey(RunnerAnimation::kProgress));
}

TEST_F(Runner, StopsForEveryValueAlongTheTrack) {
    struct Stop {
        float value;
        int stop;
    };
    // A stop begins exactly at its multiple of 62.5 and holds up to the next one: 249.9 is still
    // stop 3, 250 is stop 4. From 1000 upwards the answer stays at 16.
    for (const Stop s : {Stop{0.0f, 0}, Stop{62.4f, 0}, Stop{62.5f, 1}, Stop{249.9f, 3}, Stop{250.0f, 4}, Stop{937.5f, 15},
                         Stop{999.9f, 15}, Stop{1000.0f, 16}, Stop{5000.0f, 16}}) {
        EXPECT_EQ(runner->StopOf(s.value), s.stop) << s.value;
    }
}


// The menu's RUN control: a level's progress is run (and paid) once.
class RunControl : public Runner {
protected:
    void SetUp() override {
        Runner::SetUp();
        starter = &GameObject::Create("RunControl").AddComponent<RunnerStarter>();
        starter->runner = runner;
        FrameLoop::RunFrames(1);
    }
    // SetLevel can only set whole levels of 1000 points; this places the record anywhere inside
    // one.
    static void SetExp(const std::int32_t exp) {
        PlayerData record = *DataManager::CurrentPlayerData();
        record.exp = exp;
        DataManager::SetLocalPlayerData(record);
    }
    // Presses RUN `presses` times, letting each walk finish, and answers the coins they paid.
    std::int32_t Press(const int presses) {
        const std::int32_t before = DataManager::CurrentCoins();
        for (int i = 0; i < presses; ++i) {
            starter->OnRunButtonClickedHandler();
            // Long enough for a walk to finish, so the next press meets a resting runner and not
            // one still under way.
            Run(8.0);
        }
        return DataManager::CurrentCoins() - before;
    }
    RunnerStarter* starter = nullptr;
};

TEST_F(RunControl, ThirtyPressesPayALevelsProgressOnceAndLaterPlayOnlyItsNewPart) {
    SetExp(900);
    EXPECT_EQ(Press(30), 40000) << "200 + 900 reaches egg4 once";
    EXPECT_EQ(SettingsStore::GetInt(RunnerStarter::kPaidExp, -1), 900);
    SetExp(930);
    EXPECT_EQ(Press(1), 2000) << "the 30 new points: 200 + 30 is cake3";
    EXPECT_EQ(Press(29), 0);
    // The level changed from 0 to 1, so all of 1100 - 1000 = 100 counts, although 930 was already
    // marked as paid. The walk starts from 200 again, not from the 230 reached before: 330 would
    // be stop 5, while 300 is stop 4.
    SetExp(1100);
    EXPECT_EQ(Press(30), 6000) << "the new level's 100 points: 200 + 100 is egg1";
}

TEST_F(RunControl, TwoPressesBeforeTheWalkPaysStartOneWalk) {
    SetExp(300);
    starter->OnRunButtonClickedHandler();
    // The second press comes before any frame has run, so the first walk has had no time to pay.
    starter->OnRunButtonClickedHandler();
    Run(8.0);
    EXPECT_EQ(DataManager::CurrentCoins(), 10000) << "200 + 300 is egg2, paid once";
}

TEST(RunBonus, CountsOnlyTheCurrentLevelsExperienceNotYetRun) {
    struct Case {
        std::int32_t exp, paid;
        float bonus;
    };
    // Within one level the bonus is the difference, as in 2500 - 2100 = 400. When the paid mark
    // lies in an earlier level, only the points inside the current level count: 1100 gives 100,
    // and 2000 gives 0.
    for (const Case c : {Case{0, 0, 0.0f}, Case{900, 0, 900.0f}, Case{900, 900, 0.0f}, Case{950, 900, 50.0f},
                         Case{1100, 900, 100.0f}, Case{2000, 1999, 0.0f}, Case{2500, 2100, 400.0f},
                         Case{400, 900, 400.0f} /* a mark above the record: another player's */,
                         Case{-5, 0, 0.0f}}) {
        EXPECT_FLOAT_EQ(RunnerStarter::BonusFromExperience(c.exp, c.paid), c.bonus) << c.exp << " paid " << c.paid;
    }
}

}  // namespace
}  // namespace sa::test
