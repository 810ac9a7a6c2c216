/*
 * Plays a sprite sheet on an Image and builds the object that does it. SpriteSheetAnimLoad polls
 * the bundle requests once per frame, instantiates the result under itself and hands the clone its
 * CustomMenu. The builder registered at the end fills one frame list per sheet. From then on
 * Update keeps time, and SetSprite copies the current frame of the sheet chosen by the menu into
 * the Image.
 */
#include "frontend/SpriteSheetAnim.h"

#include "core/Log.h"
#include "frontend/CustomMenu.h"
#include <nlohmann/json.hpp>

#include "platform/bundles.h"

namespace sa {

void SpriteSheetAnim::Awake() {
    if (mImage) mImage->SetEnabled(false);
}

Task SpriteSheetAnim::Start() {
    // Waits two frame times, about 0.043 s by default, before showing the image that Awake hid.
    co_await Seconds{2.0f * timePerFrame};
    if (mImage) mImage->SetEnabled(true);
}

void SpriteSheetAnim::Update() {
    elapsedTime += AnimSpeed * Time::deltaTime();
    if (elapsedTime < timePerFrame) return;
    // Advances at most one frame per Update. SetSprite runs before the wrap, so with 3 frames it
    // is once called with currentFrame 3, which its range check turns into no change.
    ++currentFrame;
    SetSprite();
    if (currentFrame >= static_cast<int>(snakes[0].size())) currentFrame = 0;
    elapsedTime = 0.0f;
}

void SpriteSheetAnim::SetSprite() {
    // Read again on every step, so a new menu position changes the sheet without a restart; with
    // no menu, sheet 0 plays.
    snakeType = customMenu ? customMenu->posBtn : 0;
    // Sheet 0 sets the length of the loop for all sheets; frames of a longer sheet past that count
    // stay unseen.
    const int frames = static_cast<int>(snakes[0].size());
    if (snakeType < 0 || snakeType >= kSheets || currentFrame < 0 || currentFrame >= frames) return;
    const auto& sheet = snakes[static_cast<std::size_t>(snakeType)];
    if (currentFrame >= static_cast<int>(sheet.size())) return;  // a short sheet keeps the picture
    if (mImage) mImage->sprite = sheet[static_cast<std::size_t>(currentFrame)];
}

Task SpriteSheetAnimLoad::Start() {
    const std::filesystem::path folder = Application::streamingAssetsPath() / "";
    ContentBundles::SetSourceFolder(folder);
    log::Warning("### SpriteSheetAnimLoad ### Content bundles from {}", folder.string());
    // Polled once per frame (plain loops: a predicate holding a shared request is not needed).
    if (const auto init = ContentBundles::Initialize()) {
        while (!init->isDone()) co_await NextFrame{};
    }
    const double started = Time::realtimeSinceStartup();
    const auto request = ContentBundles::LoadAssetAsync(kBundle, kAsset);
    if (!request) co_return;
    while (!request->isDone()) co_await NextFrame{};
    const Ref<GameObject> asset = request->asset();
    if (asset) {
        if (Ref<GameObject> clone = Instantiate(*asset, &transform(), false)) {
            if (auto* rect = clone->GetComponent<RectTransform>()) {
                rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
                rect->SetAnchoredPosition({0.0f, 0.0f});
            }
            if (auto* anim = clone->GetComponent<SpriteSheetAnim>()) {
                anim->customMenu = content ? content->gameObject().GetComponent<CustomMenu>() : nullptr;
            }
        }
    } else {
        log::Error("!!! SpriteSheetAnimLoad ERROR !!! {}", request->error());
    }
    log::Info("armSnake{} loaded successfully in {} seconds", asset ? " was" : " was not",
              Time::realtimeSinceStartup() - started);
}

}  // namespace sa

namespace sa {

void RegisterSpriteSheetAnimKind() {
    ContentBundles::RegisterKind("SpriteSheetAnim", [](GameObject& root, const BundleAsset& asset) {
        const nlohmann::json& fields = *asset.fields;
        auto& rect = root.AddComponent<RectTransform>();
        const auto size = fields.value("size", std::vector<float>{256.0f, 256.0f});
        rect.sizeDelta = size.size() == 2 ? Vec2{size[0], size[1]} : Vec2{256.0f, 256.0f};
        auto& image = root.AddComponent<Image>();
        image.raycastTarget = false;
        image.preserveAspect = true;
        auto& anim = root.AddComponent<SpriteSheetAnim>();
        anim.mImage = &image;
        const float fps = fields.value("fps", 47.0f);
        // 25 fps gives 0.04 s per frame; zero or less has no usable frame time, so the field's
        // default stays.
        if (fps > 0.0f) anim.timePerFrame = 1.0f / fps;
        const auto sheets = fields.find("sheets");
        if (sheets == fields.end() || !sheets->is_array()) return;
        // Stops at the shorter of the two lists, so surplus sheets are ignored and absent ones
        // stay empty.
        for (std::size_t s = 0; s < sheets->size() && s < anim.snakes.size(); ++s) {
            for (const auto& frame : (*sheets)[s]) {
                // [page, x, y, w, h] in the page's pixels.
                if (!frame.is_array() || frame.size() != 5 || !frame[0].is_number_unsigned()) continue;
                const auto page = frame[0].get<std::size_t>();
                // A skipped frame leaves no gap: the next valid one takes its index.
                if (page >= asset.pages.size()) continue;
                Sprite sprite;
                sprite.texture = asset.pages[page];
                sprite.rect = UiRect{frame[1].get<float>(), frame[2].get<float>(), frame[3].get<float>(), frame[4].get<float>()};
                anim.snakes[s].push_back(std::move(sprite));
            }
        }
        if (!anim.snakes[0].empty()) image.sprite = anim.snakes[0][0];
    });
}

}  // namespace sa
