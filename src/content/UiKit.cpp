/*
 * Builds screen elements in layers: a base step creates a game object with a RectTransform, either
 * of a given size or stretched over its parent, and other builders add pictures, text or a button
 * to it. A parent must exist first, since a child is created under the transform passed in. Place
 * then attaches one rectangle per screen shape. A popup starts as a shade on the canvas, with a
 * stage inside it that tracks a panel.
 */
#include "content/UiKit.h"

#include "content/PanelStage.h"
#include "platform/ads.h"

namespace sa::content {

namespace {
// In portrait the banner spans the width, so its whole band is kept free.
constexpr float kPortraitBannerBand = BannerSlot::kBottomGap + BannerSlot::kPortraitHeight;
}  // namespace

GameObject& MakeCanvas(const std::string& name, const int sortingOrder, const bool bannerBands) {
    GameObject& go = GameObject::Create(name);
    auto& rect = go.AddComponent<RectTransform>();
    rect.sizeDelta = kLandscapeReference;
    auto& canvas = go.AddComponent<Canvas>();
    canvas.scaleMode = Canvas::ScaleMode::Expand;
    canvas.referenceResolution = kLandscapeReference;
    canvas.portraitReferenceResolution = kPortraitReference;
    canvas.sortingOrder = sortingOrder;
    auto& area = go.AddComponent<SafeArea>();
    area.margin = kScreenMargin;
    // In landscape the banner sits between the bottom corners, which stay usable.
    area.portraitBottomBand = bannerBands ? kPortraitBannerBand : 0.0f;
    return go;
}

RectPlacement Centred(const Vec2 position, const Vec2 size, const float scale) {
    return RectPlacement::At({0.5f, 0.5f}, position, size, scale);
}

GameObject& Place(GameObject& object, const RectPlacement& landscape, const RectPlacement& portrait) {
    ShapeLayout::Attach(object, landscape, portrait);
    return object;
}

GameObject& MakeRect(const std::string& name, Transform& parent, const Vec2 position, const Vec2 size) {
    GameObject& go = GameObject::Create(name, parent);
    auto& rect = go.AddComponent<RectTransform>();
    rect.sizeDelta = size;
    rect.SetAnchoredPosition(position);
    return go;
}

GameObject& MakeStretch(const std::string& name, Transform& parent) {
    GameObject& go = GameObject::Create(name, parent);
    auto& rect = go.AddComponent<RectTransform>();
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 1.0f};
    // sizeDelta is measured against the span between the anchors, here the whole parent, so zero
    // means exactly the parent's size; {-20, -20} would make it 20 units smaller each way.
    rect.sizeDelta = {0.0f, 0.0f};
    rect.SetAnchoredPosition({0.0f, 0.0f});
    return go;
}

Image& MakeImage(const std::string& name, Transform& parent, const std::string& sprite, const Vec2 position,
                 const Vec2 size, const Rgba color) {
    auto& image = MakeRect(name, parent, position, size).AddComponent<Image>();
    image.sprite.name = sprite;
    image.color = color;
    // Lets presses through, so a picture laid over a button does not block it. MakeFullImage and
    // MakeShade leave this flag untouched, as a shade has to catch presses.
    image.raycastTarget = false;
    return image;
}

Image& MakeFullImage(const std::string& name, Transform& parent, const std::string& sprite, const Rgba color) {
    auto& image = MakeStretch(name, parent).AddComponent<Image>();
    image.sprite.name = sprite;
    image.color = color;
    // Without a sprite the image is a plain colour fill, with no borders to slice.
    if (!sprite.empty()) image.type = Image::Type::Sliced;
    return image;
}

Text& MakeLabel(const std::string& name, Transform& parent, const std::string& text, const Vec2 position,
                const Vec2 size, const float fontSize, const Rgba color) {
    auto& label = MakeRect(name, parent, position, size).AddComponent<Text>();
    label.fontSize = fontSize;
    label.color = color;
    label.SetText(text);
    return label;
}

Button& MakeButton(const std::string& name, Transform& parent, const std::string& label, const Vec2 position,
                   std::function<void()> onClick, const Vec2 size, const std::string& style) {
    GameObject& go = MakeRect(name, parent, position, size);
    auto& image = go.AddComponent<Image>();
    image.sprite.name = style + "/normal";
    image.type = Image::Type::Sliced;
    auto& button = go.AddComponent<Button>();
    MakeStretch("Label", go.transform()).AddComponent<Text>().SetText(label);
    // Child 0 is the label because the button object is new and nothing else has been added under
    // it; another child created earlier would break this lookup.
    auto& text = *go.transform().GetChild(0)->gameObject().GetComponent<Text>();
    // The text scales with the button: the default height of 84 gives about 32.
    text.fontSize = size.y * 0.38f;
    text.bestFit = true;
    // An empty function is not added, since calling one throws.
    if (onClick) button.onClick.AddListener(std::move(onClick));
    return button;
}

GameObject& MakePanel(const std::string& name, Transform& parent, const std::string& title) {
    GameObject& panel = MakeRect(name, parent, {0.0f, 0.0f}, {0.0f, 0.0f});
    // The last Fill value is the gap at the top. With the 12 unit margin and no insets or banner
    // band, a panel on the reference sizes is 720 - 24 - 96 = 600 high in landscape and 1280 - 24
    // - 168 = 1088 in portrait.
    Place(panel, RectPlacement::Fill(0.0f, 0.0f, 0.0f, kLandscapeTopRows), RectPlacement::Fill(0.0f, 0.0f, 0.0f, kPortraitTopRows));
    auto& background = panel.AddComponent<Image>();
    background.sprite.name = "ui/panel";
    background.type = Image::Type::Sliced;
    Place(MakeLabel("Title", panel.transform(), title, {0.0f, 0.0f}, {640.0f, 60.0f}, 44.0f, kInk),
          RectPlacement::At({0.5f, 1.0f}, {0.0f, -14.0f}, {640.0f, 60.0f}), RectPlacement::At({0.5f, 1.0f}, {0.0f, -14.0f}, {640.0f, 60.0f}));
    return panel;
}

GameObject& MakeShade(const std::string& name, Transform& canvas) {
    GameObject& shade = MakeStretch(name, canvas);
    shade.AddComponent<Image>().color = kShade;
    return shade;
}

GameObject& MakePanelStage(const std::string& name, Transform& shade, GameObject& panel) {
    GameObject& stage = MakeRect(name, shade, {0.0f, 0.0f}, {0.0f, 0.0f});
    // The panel must have its placement before this call, so that the stage's listener is
    // registered after the panel's and copies the rectangle once it has moved. A panel without a
    // RectTransform leaves the stage at zero size in the shade's centre.
    if (auto* rect = panel.GetComponent<RectTransform>()) stage.AddComponent<PanelStage>().Follow(*rect);
    return stage;
}

}  // namespace sa::content
