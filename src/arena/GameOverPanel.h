#pragma once
// The panel that closes a match for the local player: slides in over a dimmed backdrop, counts the
// match's kills, score and experience up with their bars, then offers the home button.
#include "platform/ui.h"
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine.h"

namespace sa {

class Image;
class RectTransform;
class Text;

class GameOverPanel : public Component {
public:
    using Callback = std::function<void()>;

    Ref<Image> backgroundImage;
    Ref<RectTransform> panelContainerRTr;
    Ref<RectTransform> titleTextRTr;
    Ref<Text> killsText;
    Ref<Image> killsBottomRowFillImage;
    Ref<Text> scoreText;
    Ref<Image> scoreBottomRowFillImage;
    Ref<Text> expText;
    Ref<Image> expBottomRowFillImage;
    Ref<GameObject> homeButtonGObj;
    Ref<GameObject> restartButtonGObj;
    Callback OnHomeButtonClicked;
    Callback OnRestartButtonClicked;

    static constexpr float kBackdropAlpha = 80.0f / 255.0f;

    void Show(std::int32_t kills, std::int32_t score, std::int32_t exp, Callback p_onComplete);
    void Hide(Callback p_onComplete);
    void Reset();
    void OnHomeButtonClickedHandler();
    void OnRestartButtonClickedHandler();
    Task WaitForSeconds(float p_seconds, Callback p_callback);

private:
    // The working values of one Show.
    struct Run {
        std::int32_t kills = 0, score = 0, exp = 0;
        int killsShown = 0, scoreShown = 0, expShown = 0;
        Callback onComplete;
    };
    void CountRow(Text& label, Image& bar, int Run::*shown, std::int32_t target, float delay,
                  const std::shared_ptr<Run>& run, bool last);
};

}  // namespace sa
