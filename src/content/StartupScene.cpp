// The start-up scene: the long-lived player data store, the loading overlay and the splash.
#include "content/FrontendScenes.h"
#include "content/UiKit.h"
#include "frontend/LoadingScreen.h"
#include "frontend/SceneNames.h"
#include "frontend/SplashScreenManager.h"
#include "profile/DataManager.h"

namespace sa::content {

// The list is built on the first call and kept until the program ends, so the returned reference
// stays valid.
const std::vector<std::string>& LoadingHints() {
    static const std::vector<std::string> hints = {
        "Hold boost to dash past a rival, but it burns your energy.",
        "Cut across a snake's head: if it touches your body, it is out.",
        "A fallen snake leaves a trail of food. Be quick!",
        "Each zone has its own food: lava, snow, desert and grass.",
        "Every 1000 experience points is a new level on your progress road.",
        "Eggs on the progress road pay extra coins, and the last one golden eggs.",
        "Spin the wheel once a day for free wheel coins.",
        "Unlock new snakes with coins or golden eggs.",
        "Critters run away from you: corner them for a snack.",
        "The longer you are, the higher you climb the ranking board.",
        "Stay away from the walls and rocks: they are deadly.",
        "Pick your snake on the play panel before you press START.",
    };
    return hints;
}

// The splash object is created last, when the data store object and the finished, hidden overlay
// already exist.
void BuildStartupScene() {
    GameObject::Create("DataManager").AddComponent<DataManager>();

    GameObject& canvas = MakeCanvas("LoadingCanvas", 100);
    // The overlay gets no placement, unlike the hint below, so it fills the whole canvas and its
    // opaque colour also covers the margin and the device's insets.
    GameObject& overlay = MakeStretch("LoadingScreen", canvas.transform());
    overlay.AddComponent<Image>().color = Rgba{0.13f, 0.09f, 0.27f, 1.0f};
    MakeImage("Logo", overlay.transform(), "ui/logo", {0.0f, 120.0f}, {640.0f, 240.0f});
    MakeImage("Spinner", overlay.transform(), "ui/loading/spinner", {0.0f, -90.0f}, {96.0f, 96.0f});
    // A hint may take two lines on a phone held upright.
    Text& hint = Place(MakeLabel("Hint", overlay.transform(), "", {0.0f, 0.0f}, {1000.0f, 80.0f}, 28.0f, kGold),
                       Centred({0.0f, -230.0f}, {1000.0f, 80.0f}), Centred({0.0f, -250.0f}, {640.0f, 120.0f}));
    overlay.SetActive(false);
    // LoadingScreen goes on the canvas, which stays active, and not on the overlay just switched
    // off. The hint label starts with no text and is reached through RandomText.
    auto& loading = canvas.AddComponent<LoadingScreen>();
    loading.randomTexts = LoadingHints();
    loading.RandomText = &hint;

    GameObject::Create("SplashScreenManager").AddComponent<SplashScreenManager>();
}

// The caller hands in the builder, so nothing here depends on the code that builds the match; it
// is taken by value and moved on, which spares a copy.
void RegisterMatchScene(SceneBuilder builder) {
    SceneManager::Register(scenes::kMatch, scenes::kMatchIndex, std::move(builder));
}

void RegisterFrontendScenes() {
    SceneManager::Register("Startup", scenes::kStartupIndex, BuildStartupScene);
    SceneManager::Register(scenes::kMainMenu, scenes::kMainMenuIndex, BuildMainMenuScene);
}

}  // namespace sa::content
