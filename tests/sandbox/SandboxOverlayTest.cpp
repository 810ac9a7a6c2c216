// The sandbox overlay: the Facebook log-in dialog pressed by its labels, and the invite panel.
#include <gtest/gtest.h>

#include "core/DeploymentSettings.h"
#include "platform/engine.h"
#include "platform/facebook.h"
#include "platform/invites.h"
#include "platform/ui.h"
#include "sandbox/SandboxOverlay.h"
#include "sandbox/SandboxServices.h"

namespace sa::sandbox {
namespace {

// Presses the overlay's buttons and steps the engine frame by frame, checking what the dialog and
// the panel show and what the Facebook client answers. Each test begins on a reset engine, with
// sandbox services built from inline settings and one frame run after the overlay exists. The
// effects of a request or a press are looked at only after further frames.
class SandboxOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Time::UseFixedStep(0.02);
        SandboxServices::Install(DeploymentSettings::Parse("[sandbox.facebook]\nfirst_name = \"<b>Robin</b>\"\nfriends = [\"Ann\", \"Bob\"]\n"), {});
        overlay = &SandboxOverlay::Ensure();
        FrameLoop::RunFrames(1);
    }
    void TearDown() override {
        // Facebook and Invites are reached through static calls, so what SetUp installed would
        // otherwise stay in place for the next test.
        Engine::Reset();
        Facebook::Install(nullptr);
        Invites::Install(nullptr);
    }
    // The order guards the call: an empty ref stops before the dereference, and a button that is
    // not shown counts as not pressed.
    static bool Press(const Ref<Button>& button) { return button && UiQuery::IsShown(*button) && button->Press(); }
    SandboxOverlay* overlay = nullptr;
};

TEST_F(SandboxOverlayTest, TheLogInDialogShowsTheProfileAndItsButtonsEndIt) {
    // Refusal goes first because the accepting round leaves the client logged in, and the refusing
    // round expects IsLoggedIn to be false.
    for (const bool accept : {false, true}) {
        FacebookBackend& fb = Facebook::Client();
        fb.Init({});
        FrameLoop::RunFrames(1);
        FacebookLoginResult got{false, "none"};
        fb.LogInWithReadPermissions({"public_profile", "email"}, [&](const FacebookLoginResult& r) { got = r; });
        FrameLoop::RunFrames(1);
        ASSERT_TRUE(overlay->loginDialog->activeInHierarchy());
        EXPECT_EQ(overlay->loginText->VisibleText(), "Continue as <b>Robin</b>?");  // a configured name is plain text
        ASSERT_TRUE(Press(accept ? overlay->continueButton : overlay->cancelButton));
        FrameLoop::RunFrames(2);
        EXPECT_FALSE(overlay->loginDialog->activeInHierarchy());
        EXPECT_EQ(got.cancelled, !accept);
        EXPECT_EQ(fb.IsLoggedIn(), accept);
    }
}

TEST_F(SandboxOverlayTest, TheInvitePanelListsFriendsUntilDone) {
    EXPECT_FALSE(overlay->invitePanel->activeInHierarchy());
    Invites::OpenInviteView();
    FrameLoop::RunFrames(1);
    ASSERT_TRUE(overlay->invitePanel->activeInHierarchy());
    EXPECT_EQ(overlay->friendsText->text(), "Ann\nBob");
    ASSERT_TRUE(Press(overlay->inviteDoneButton));
    FrameLoop::RunFrames(1);
    EXPECT_FALSE(overlay->invitePanel->activeInHierarchy());
}

TEST_F(SandboxOverlayTest, OneOverlayKeptAcrossSceneLoads) {
    SceneManager::Register("Elsewhere", 1, [] { GameObject::Create("Thing"); });
    SceneManager::LoadScene("Elsewhere");
    FrameLoop::RunFrames(1);
    EXPECT_EQ(&SandboxOverlay::Ensure(), overlay);
}

}  // namespace
}  // namespace sa::sandbox
