/*
 * Builds the chat panel's object tree in code and ties its controls to ChatUI. Small helpers make
 * rects, labels and buttons under a parent, and Build calls them from the canvas down. The parts
 * ChatUI works with go into its fields before the click listeners and the chat manager are added.
 * Some object names matter, because VantorChatManager and ChatUI look children up by name.
 */
#include "chat/ChatPanelLayout.h"

#include "chat/ChatUI.h"
#include "chat/VantorChatManager.h"
#include "platform/ui.h"

namespace sa {

namespace {

// Where both anchors are equal on an axis, size is the length itself; where they differ, it is
// added to the span between them, so a negative value is a margin. The chat window, anchored 0 to
// 1 in height with -240, is 240 shorter than its parent.
GameObject& Element(const std::string& name, Transform& parent, const Vec2 anchorMin, const Vec2 anchorMax,
                    const Vec2 pivot, const Vec2 position, const Vec2 size) {
    GameObject& go = GameObject::Create(name, parent);
    auto& rect = go.AddComponent<RectTransform>();
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    rect.pivot = pivot;
    rect.sizeDelta = size;
    rect.SetAnchoredPosition(position);
    return go;
}

Text& Label(GameObject& owner, const std::string& name, const std::string& text, const float fontSize, const TextAnchor align) {
    GameObject& go = Element(name, owner.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& label = go.AddComponent<Text>();
    label.fontSize = fontSize;
    label.alignment = align;
    label.SetText(text);
    return label;
}

// Lays out again a label that Label stretched over its owner. The object must already have a
// RectTransform, since the pointer is used untested.
void Place(Component& c, const Vec2 anchorMin, const Vec2 anchorMax, const Vec2 pivot, const Vec2 position, const Vec2 size) {
    auto* rect = c.GetComponent<RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->pivot = pivot;
    rect->sizeDelta = size;
    rect->SetAnchoredPosition(position);
}

// One anchor serves as min and max, so size is the true size and position is the centre's offset
// from that anchor.
Button& MakeButton(const std::string& name, Transform& parent, const std::string& text, const Vec2 anchor,
                   const Vec2 position, const Vec2 size) {
    GameObject& go = Element(name, parent, anchor, anchor, {0.5f, 0.5f}, position, size);
    auto& background = go.AddComponent<Image>();
    background.sprite.name = "ui/button/normal";
    background.type = Image::Type::Sliced;
    auto& button = go.AddComponent<Button>();
    Label(go, "Label", text, size.y * 0.4f, TextAnchor::MiddleCenter).bestFit = true;
    return button;
}

// A control on the same slab as the labelled ones, showing in their white the usual sign for putting
// a window away: a thick bar a little under the middle, on a darker lip as the slab has. The icon
// takes no press; the whole slab does.
Button& MakeMinimiseButton(const std::string& name, Transform& parent, const Vec2 anchor, const Vec2 position, const Vec2 size) {
    GameObject& go = Element(name, parent, anchor, anchor, {0.5f, 0.5f}, position, size);
    auto& background = go.AddComponent<Image>();
    background.sprite.name = "ui/button/normal";
    background.type = Image::Type::Sliced;
    auto& button = go.AddComponent<Button>();
    const Vec2 bar{size.x * 0.5f, size.y * 0.14f};
    GameObject& icon = Element("Icon", go.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -size.y * 0.08f}, bar);
    const auto part = [&icon](const std::string& partName, const Vec2 offset, const Rgba colour) {
        auto& image = Element(partName, icon.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, offset, {0, 0}).AddComponent<Image>();
        image.color = colour;
        image.raycastTarget = false;
    };
    // The lip is made first so that the bar, its later sibling, covers it. On a 64 by 64 button
    // the bar is 32 by about 9, with about 3 of lip below it.
    part("Lip", {0, -bar.y * 0.35f}, {0.0f, 0.0f, 0.0f, 0.3f});
    part("Bar", {0, 0}, {1, 1, 1, 1});
    return button;
}

}  // namespace

ChatPanelParts ChatPanelLayout::Build(Transform& canvas) {
    GameObject& root = Element("VantorChat", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    GameObject& panelObject = Element("ChatUI", root.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& panel = panelObject.AddComponent<ChatUI>();

    Button& live = MakeButton("LiveChatButton", panelObject.transform(), "CHAT", {0, 1}, {90, -140}, {150, 64});

    GameObject& window = Element("ChatWindow", panelObject.transform(), {0, 0}, {0, 1}, {0, 0.5f}, {20, 0}, {460, -240});
    auto& shade = window.AddComponent<Image>();
    shade.color = {0.05f, 0.04f, 0.12f, 0.72f};

    // The list runs between the text field below and the minimise button above, touching neither.
    GameObject& list = Element("Messages", window.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 6}, {-20, -172});
    // The list is 172 shorter than the window and 6 above its middle. It therefore ends 92 above
    // the bottom, where the field reaches 82, and 80 below the top, where the minimise button
    // reaches 74.
    auto& scroll = list.AddComponent<ScrollRect>();
    scroll.horizontal = false;
    GameObject& content = Element("Content", list.transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    content.AddComponent<ListLayout>();
    scroll.content = content.GetComponent<RectTransform>();

    // Field, send and minimise are sized for a fingertip on a phone.
    GameObject& field = Element("MessageField", window.transform(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {320, 72});
    field.AddComponent<Image>().color = {1, 1, 1, 0.9f};
    auto& input = field.AddComponent<InputField>();
    input.characterLimit = 200;
    input.textComponent = &Label(field, "Text", "", 30, TextAnchor::MiddleLeft);
    input.textComponent->color = {0.16f, 0.12f, 0.25f, 1};
    Place(*input.textComponent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-24, 0});  // the text keeps off the field's edges

    Button& send = MakeButton("SendButton", window.transform(), "SEND", {1, 0}, {-62, 46}, {112, 72});
    Button& minimise = MakeMinimiseButton("MinimizeButton", window.transform(), {1, 1}, {-42, -42}, {64, 64});

    // One entry: the sender's name on its own line, the message below it; the panel makes an entry
    // taller for a long message.
    GameObject& entry = Element("MessageEntry", panelObject.transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 74});
    Text& user = Label(entry, "UsernameText", "", 22, TextAnchor::UpperLeft);
    user.richText = false;
    Place(user, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 26});
    Text& message = Label(entry, "MessageText", "", 24, TextAnchor::UpperLeft);
    message.richText = false;
    message.wrap = true;
    message.bestFit = true;
    // The message stops 28 short of the entry's top, and ChatUI reads that 28 back as the name row
    // when it fits the height. At font size 24 a line counts 30, so two lines need 28 + 60 + 4 =
    // 92, while one needs 62 and keeps the template's 74.
    Place(message, {0, 0}, {1, 1}, {0.5f, 0}, {0, 0}, {0, -28});
    // The template hangs under the panel, not in the list's content, so clearing the history
    // leaves it alone. ChatUI activates each clone itself.
    entry.SetActive(false);

    // ChatUI's Start resets the panel through these fields, so they have to be set before it runs.
    // profilePictureImage stays unset, and Reset then skips the picture.
    panel.liveChatButton = &live;
    panel.chatContainerGObj = &window;
    panel.messageEntryPrefab = &entry;
    panel.messagesContainerSRect = &scroll;
    panel.messageIField = &input;

    const Ref<ChatUI> self = &panel;
    live.onClick.AddListener([self] {
        if (self) self->OnLiveChatButtonClickedHandler();
    });
    send.onClick.AddListener([self] {
        if (self) self->OnSendButtonClickedHandler();
    });
    minimise.onClick.AddListener([self] {
        if (self) self->OnMinimizeButtonClickedHandler();
    });

    // Added last because the manager's Awake looks once for the "ChatUI" child and its component,
    // and both must exist by then.
    auto& manager = root.AddComponent<VantorChatManager>();
    return {&manager, &panel};
}

}  // namespace sa
