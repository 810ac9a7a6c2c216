/*
 * Exercises the animator state machine with a small controller and hand-picked time steps. Tests
 * set parameters, call Update and then read the state, the parameters or the normalized time; a
 * parameter change moves nothing until the next Update. Each test builds its own controller and
 * machine, so no state is shared.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/AnimatorMachine.h"

namespace sa {
namespace {

// An egg: Idle -> Open on the "reset" trigger, Open -> Idle after 1 s; a bool-driven Wobble.
std::shared_ptr<AnimatorController> EggController() {
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"reset", AnimatorParameterType::Trigger, false},
                     {"wobble", AnimatorParameterType::Bool, false},
                     {"shine", AnimatorParameterType::Trigger, false}};
    // Each state has a name, a length in seconds and a loop flag. Idle comes first and is the
    // state a new machine starts in.
    c->states = {{"Idle", 1.0f, true}, {"Open", 1.0f, false}, {"Wobble", 0.5f, true}};
    // A transition names its source, its target, its conditions and an exit time; -1 means that it
    // waits for its conditions alone.
    c->transitions = {{"Idle", "Open", {{"reset"}}, -1.0f},
                      {"Open", "Idle", {}, 1.0f},
                      {"Idle", "Wobble", {{"wobble", true}}, -1.0f},
                      {"Wobble", "Idle", {{"wobble", false}}, -1.0f}};
    return c;
}

TEST(AnimatorMachine, TriggerIsConsumedByTheTransitionThatUsesIt) {
    AnimatorMachine animator(EggController());
    EXPECT_EQ(animator.CurrentState(), "Idle");
    animator.SetTrigger("reset");
    EXPECT_TRUE(animator.IsTriggerSet("reset"));
    animator.Update(0.016f);
    EXPECT_EQ(animator.CurrentState(), "Open");
    EXPECT_FALSE(animator.IsTriggerSet("reset"));
    animator.Update(0.5f);
    EXPECT_EQ(animator.CurrentState(), "Open");  // exit time not reached, and no second opening
    // Open has now run for 0.5 + 0.6 = 1.1 s, past its exit time of 1.
    animator.Update(0.6f);
    EXPECT_EQ(animator.CurrentState(), "Idle");
}

TEST(AnimatorMachine, TriggerWaitsUntilAStateCanUseIt) {
    AnimatorMachine animator(EggController());
    animator.SetBool("wobble", true);
    animator.Update(0.016f);
    ASSERT_EQ(animator.CurrentState(), "Wobble");
    animator.SetTrigger("reset");  // Wobble has no transition on it: it stays set
    animator.Update(0.016f);
    EXPECT_EQ(animator.CurrentState(), "Wobble");
    EXPECT_TRUE(animator.IsTriggerSet("reset"));
    animator.SetBool("wobble", false);
    // One update takes one transition: this one goes from Wobble to Idle, and the trigger still
    // waiting opens the egg on the next.
    animator.Update(0.016f);
    EXPECT_EQ(animator.CurrentState(), "Idle");
    animator.Update(0.016f);
    EXPECT_EQ(animator.CurrentState(), "Open");
    EXPECT_FALSE(animator.IsTriggerSet("reset"));
}

TEST(AnimatorMachine, ResetTriggerCancelsIt) {
    AnimatorMachine animator(EggController());
    animator.SetTrigger("reset");
    animator.ResetTrigger("reset");
    animator.Update(0.016f);
    EXPECT_EQ(animator.CurrentState(), "Idle");
}

TEST(AnimatorMachine, TriggerThatNoTransitionTestsStaysSetAndChangesNothing) {
    AnimatorMachine animator(EggController());
    animator.SetTrigger("shine");
    animator.Update(0.016f);
    EXPECT_EQ(animator.CurrentState(), "Idle");
    EXPECT_TRUE(animator.IsTriggerSet("shine"));
}

TEST(AnimatorMachine, UnknownOrMistypedParametersAreIgnored) {
    AnimatorMachine animator(EggController());
    animator.SetBool("missing", true);
    animator.SetTrigger("wobble");  // a bool, not a trigger
    animator.SetBool("reset", true);  // a trigger, not a bool
    animator.Update(0.016f);
    EXPECT_EQ(animator.CurrentState(), "Idle");
    // Had SetTrigger switched the bool on, Idle would have moved to Wobble in the update above.
    EXPECT_FALSE(animator.GetBool("wobble"));
    EXPECT_FALSE(animator.IsTriggerSet("reset"));
    EXPECT_FALSE(animator.HasParameter("missing"));
}

TEST(AnimatorMachine, ParametersWithoutStatesStillHoldValues) {
    AnimatorMachine animator(std::make_shared<AnimatorController>(AnimatorController::WithParameters(
        {{"morti", AnimatorParameterType::Bool, false}})));
    animator.SetBool("morti", true);
    animator.Update(0.016f);
    EXPECT_TRUE(animator.GetBool("morti"));
    // With no states the current state is an empty name, and Update must cope with that.
    EXPECT_EQ(animator.CurrentState(), "");
}

TEST(AnimatorMachine, NormalizedTimeLoopsOrStops) {
    AnimatorMachine animator(EggController());
    animator.Update(2.5f);
    // The time keeps counting whole loops: 2.5 s in a 1 s state reads 2.5, not 0.5.
    EXPECT_NEAR(animator.NormalizedTime(), 2.5f, 1e-6f);  // looping Idle
    animator.SetTrigger("reset");
    animator.Update(0.1f);
    animator.Update(0.9f);
    // The 0.1 s step that entered Open is not carried into it, so exactly 0.9 remains.
    EXPECT_EQ(animator.NormalizedTime(), 0.9f);
    const auto changes = animator.StateChanges();
    // A step far longer than Open still makes a single change; the time left over triggers no
    // further ones.
    animator.Update(5.0f);
    EXPECT_EQ(animator.StateChanges(), changes + 1);  // back to Idle, once
}

}  // namespace
}  // namespace sa
