#include "content/UiKit.h"

namespace sa::content {

GameObject& MakeCanvas(const std::string& name, const int sortingOrder) {
    GameObject& go = GameObject::Create(name);
    auto& rect = go.AddComponent<RectTransform>();
    rect.sizeDelta = {1280.0f, 720.0f};
    auto& canvas = go.AddComponent<Canvas>();
    canvas.referenceResolution = {1280.0f, 720.0f};
    canvas.matchWidthOrHeight = 0.5f;
    canvas.sortingOrder = sortingOrder;
    return go;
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
    rect.sizeDelta = {0.0f, 0.0f};
    rect.SetAnchoredPosition({0.0f, 0.0f});
    return go;
}

Image& MakeImage(const std::string& name, Transform& parent, const std::string& sprite, const Vec2 position,
                 const Vec2 size, const Rgba color) {
    auto& image = MakeRect(name, parent, position, size).AddComponent<Image>();
    image.sprite.name = sprite;
    image.color = color;
    image.raycastTarget = false;
    return image;
}

Image& MakeFullImage(const std::string& name, Transform& parent, const std::string& sprite, const Rgba color) {
    auto& image = MakeStretch(name, parent).AddComponent<Image>();
    image.sprite.name = sprite;
    image.color = color;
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
    auto& text = *go.transform().GetChild(0)->gameObject().GetComponent<Text>();
    text.fontSize = size.y * 0.38f;
    text.bestFit = true;
    if (onClick) button.onClick.AddListener(std::move(onClick));
    return button;
}

GameObject& MakePanel(const std::string& name, Transform& parent, const std::string& title) {
    GameObject& panel = MakeRect(name, parent, {0.0f, -40.0f}, {1180.0f, 600.0f});
    auto& background = panel.AddComponent<Image>();
    background.sprite.name = "ui/panel";
    background.type = Image::Type::Sliced;
    MakeLabel("Title", panel.transform(), title, {0.0f, 255.0f}, {700.0f, 60.0f}, 44.0f, kInk);
    return panel;
}

}  // namespace sa::content
