/*
 * Plays the end-of-match panel as a chain of tweens. Show resets the widgets, fades in the
 * backdrop and slides the container up; once it lands, CountRow runs for each row, and the last
 * row reveals the home button and reports completion. One shared Run carries the figures through
 * the callbacks, which test that the panel still exists. Hide sends the container off the top and
 * then deactivates the panel.
 */
#include "arena/GameOverPanel.h"

#include <string>

#include "platform/tween.h"
#include "platform/ui.h"

namespace sa {

void GameOverPanel::Reset() {
    if (backgroundImage) backgroundImage->color = Rgba{0.0f, 0.0f, 0.0f, 0.0f};
    // Parks the container one screen height below its resting place: at a height of 1080 it starts
    // from -1080, and Show brings it to 0.
    if (panelContainerRTr) panelContainerRTr->SetAnchoredPosition({0.0f, -static_cast<float>(Screen::height())});
    for (const Ref<Text>& t : {killsText, scoreText, expText})
        if (t) t->SetText("0");
    for (const Ref<Image>& i : {killsBottomRowFillImage, scoreBottomRowFillImage, expBottomRowFillImage})
        if (i) i->SetFillAmount(0.0f);
    if (homeButtonGObj) homeButtonGObj->SetActive(false);
    if (restartButtonGObj) restartButtonGObj->SetActive(false);
}

void GameOverPanel::Show(const std::int32_t kills, const std::int32_t score, const std::int32_t exp, Callback p_onComplete) {
    // Resetting before activation keeps the previous match's figures from showing.
    Reset();
    gameObject().SetActive(true);
    auto run = std::make_shared<Run>();
    run->kills = kills, run->score = score, run->exp = exp;
    run->onComplete = std::move(p_onComplete);
    if (backgroundImage) tween::Fade(*backgroundImage, kBackdropAlpha, 0.25f).SetEase(Ease::OutSine);
    if (!panelContainerRTr) return;
    const Ref<GameOverPanel> self(this);
    tween::AnchorPosY(*panelContainerRTr, 0.0f, 0.75f).SetEase(Ease::OutBack).OnComplete([self, run] {
        if (!self) return;
        if (self->titleTextRTr) tween::PunchScale(self->titleTextRTr->transform(), Vec3{0.1f}, 0.35f, 10, 1.0f);
        if (self->killsText && self->killsBottomRowFillImage)
            self->CountRow(*self->killsText, *self->killsBottomRowFillImage, &Run::killsShown, run->kills, 0.0f, run, false);
        if (self->scoreText && self->scoreBottomRowFillImage)
            self->CountRow(*self->scoreText, *self->scoreBottomRowFillImage, &Run::scoreShown, run->score, 0.15f, run, false);
        if (self->expText && self->expBottomRowFillImage)
            self->CountRow(*self->expText, *self->expBottomRowFillImage, &Run::expShown, run->exp, 0.3f, run, true);
    });
}

// The member pointer picks which counter of Run this row drives, so one routine serves all three.
// The tween's lambdas share ownership of Run, which keeps the counter alive while they use it.
void GameOverPanel::CountRow(Text& label, Image& bar, int Run::*shown, const std::int32_t target, const float delay,
                             const std::shared_ptr<Run>& run, const bool last) {
    // The bar fills completely whatever the target is; it only keeps pace with the count through
    // the same length, ease and delay.
    tween::FillAmount(bar, 1.0f, 1.0f).SetEase(Ease::OutCubic).SetDelay(delay);
    const Ref<Text> text(label);
    const Ref<GameOverPanel> self(this);
    auto write = [text, run, shown] {
        if (text) text->SetText(std::to_string((*run).*shown));
    };
    tween::To([run, shown] { return (*run).*shown; }, [run, shown](const int v) { (*run).*shown = v; }, target, 1.0f)
        .SetEase(Ease::OutCubic)
        .SetDelay(delay)
        .OnUpdate(write)
        .OnComplete([write, self, run, last] {
            // Written once more at the end, so the final figure does not depend on a last update.
            write();
            if (!last || !self) return;
            // The experience row is the last: 0.3 delay, 1.0 of counting and 0.75 of waiting put
            // the home button 2.05 seconds after the panel lands.
            self->StartTask(self->WaitForSeconds(0.75f, [self, run] {
                if (self && self->homeButtonGObj) self->homeButtonGObj->SetActive(true);
                if (run->onComplete) run->onComplete();
            }));
        });
}

void GameOverPanel::Hide(Callback p_onComplete) {
    // The buttons go first, so a second click cannot start another Hide during the slide.
    if (homeButtonGObj) homeButtonGObj->SetActive(false);
    if (restartButtonGObj) restartButtonGObj->SetActive(false);
    if (backgroundImage) tween::Fade(*backgroundImage, 0.0f, 0.25f).SetEase(Ease::OutCubic);
    const Ref<GameOverPanel> self(this);
    // With no container to animate, the panel closes and the callback runs at once, so the menu
    // load still follows.
    if (!panelContainerRTr) {
        gameObject().SetActive(false);
        if (p_onComplete) p_onComplete();
        return;
    }
    tween::AnchorPosY(*panelContainerRTr, static_cast<float>(Screen::height()), 0.5f)
        .SetEase(Ease::InBack)
        .OnComplete([self, done = std::move(p_onComplete)] {
            if (self) self->gameObject().SetActive(false);
            // Runs even if the panel is gone by now, so the caller's next step is not lost.
            if (done) done();
        });
}

void GameOverPanel::OnHomeButtonClickedHandler() {
    if (OnHomeButtonClicked) OnHomeButtonClicked();
}

void GameOverPanel::OnRestartButtonClickedHandler() {
    if (OnRestartButtonClicked) OnRestartButtonClicked();
}

Task GameOverPanel::WaitForSeconds(const float p_seconds, Callback p_callback) {
    co_await Seconds{p_seconds};
    if (p_callback) p_callback();
}

}  // namespace sa
