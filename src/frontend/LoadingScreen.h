#pragma once
// The one loading overlay that hides every scene switch, with a random hint. It survives scene
// loads; the newest instance takes over from any earlier one.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/richtext.h"

namespace sa {

class LoadingScreen : public Component {
public:
    std::vector<std::string> randomTexts;
    Ref<Text> RandomText;

    void Awake() override;
    void OnDestroy() override;

    static void ToggleScreen(bool isEnabled);
    static LoadingScreen* Instance() { return _instance.get(); }
    // The overlay is up (tests and the driver ask).
    static bool IsShown();

private:
    static Ref<LoadingScreen> _instance;
    Ref<GameObject> loadingScreenGObj;
};

}  // namespace sa
