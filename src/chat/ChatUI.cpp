#include "chat/ChatUI.h"

#include <algorithm>
#include <cmath>

#include "chat/VantorChatManager.h"
#include "core/Log.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/ui.h"
#include "profile/DataManager.h"

namespace sa {

ChatUI::~ChatUI() = default;

namespace {
Text* LabelIn(GameObject& entry, const std::string& childName) {
    for (const Transform* child : entry.transform().children()) {
        if (child->gameObject().name() == childName) return child->gameObject().GetComponent<Text>();
    }
    return nullptr;
}

std::size_t CodePoints(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0U) != 0x80U ? 1U : 0U;
    return n;
}

// An entry is as tall as its message needs at the template's font size, so a long message wraps
// onto more lines instead of shrinking until it cannot be read. The line count is reckoned from a
// generous average letter width; the label's best fit still covers a message of unusually wide
// letters.
void FitEntryHeight(GameObject& entry, const Text& message) {
    auto* entryRect = entry.GetComponent<RectTransform>();
    auto* messageRect = message.GetComponent<RectTransform>();
    if (!entryRect || !messageRect) return;
    constexpr float kLetterWidth = 0.6f;   // of the font size, wider than most letters
    constexpr float kLineHeight = 1.25f;   // of the font size
    constexpr float kListSides = 12.0f;    // the list's padding either side of an entry
    constexpr float kFallbackWidth = 428.0f;
    Transform* const list = entry.transform().parent();
    const auto* const listRect = list != nullptr ? list->gameObject().GetComponent<RectTransform>() : nullptr;
    const float listWidth = listRect != nullptr ? listRect->size().x - kListSides : 0.0f;
    const float width = listWidth > message.fontSize ? listWidth : kFallbackWidth;
    const float perLine = std::max(1.0f, std::floor(width / (kLetterWidth * message.fontSize)));
    const float lines = std::max(1.0f, std::ceil(static_cast<float>(CodePoints(message.text())) / perLine));
    // The message label spans the entry below the name row (its height is the entry's less that row).
    const float nameRow = -messageRect->sizeDelta.y;
    entryRect->sizeDelta.y = std::max(entryRect->sizeDelta.y, nameRow + lines * kLineHeight * message.fontSize + 4.0f);
}
}  // namespace

Task ChatUI::Start() {
    VantorChatManager* const chat = VantorChatManager::Instance();
    if (chat) {
        const Ref<ChatUI> self = this;
        const Ref<VantorChatManager> manager = chat;
        const auto add = [&](auto& event, auto handler) {
            const auto id = event.AddListener(std::move(handler));
            _unsubscribe.push_back([manager, &event, id] {
                if (manager) event.RemoveListener(id);
            });
        };
        add(chat->OnConnectedCallback, [] {});
        add(chat->OnDisconnectedCallback, [self] {
            if (!self) return;
            self->SetButtonUsable(false);
            self->ShowWindow(false);
        });
        add(chat->OnChatStateChangeCallback, [](ChatState) {});
        add(chat->OnGetMessagesCallback, [self](const std::string&, const std::vector<std::string>& senders,
                                                const std::vector<std::string>& messages) {
            if (!self) return;
            for (std::size_t i = 0; i < senders.size() && i < messages.size(); ++i) {
                self->AddChannelMessageEntry(senders[i], messages[i]);
            }
            self->ScrollToNewest();
        });
        add(chat->OnPrivateMessageCallback, [self](const std::string& sender, const std::string& message, const std::string&) {
            if (!self) return;
            self->AddPrivateMessageEntry(sender, message);
            self->ScrollToNewest();
        });
        add(chat->OnSubscribedCallback, [self](const std::vector<std::string>&, const std::vector<bool>&) {
            log::Info("### ChatUI - OnSubscribedCallbackHandler ###");
            if (self) self->SetButtonUsable(true);
        });
        add(chat->OnUnsubscribedCallback, [self](const std::vector<std::string>&) {
            if (!self) return;
            self->SetButtonUsable(false);
            self->ShowWindow(false);
        });
    }
    Reset();
    return {};
}

void ChatUI::OnDestroy() {
    for (const auto& remove : _unsubscribe) remove();
    _unsubscribe.clear();
}

void ChatUI::Reset() {
    SetButtonUsable(false);
    ShowWindow(false);
    ClearMessageHistory();
    ScrollTo(0.0f);
    if (messageIField) messageIField->SetText("");
    if (profilePictureImage) {
        Sprite sprite;
        sprite.texture = DataManager::CurrentProfilePicture();
        sprite.rect = UiRect{0.0f, 0.0f, 128.0f, 128.0f};
        sprite.pivot = {0.0f, 0.0f};
        profilePictureImage->sprite = sprite;
    }
}

std::vector<GameObject*> ChatUI::Entries() const {
    std::vector<GameObject*> out;
    if (!messagesContainerSRect || !messagesContainerSRect->content) return out;
    for (const Transform* child : messagesContainerSRect->content->transform().children()) {
        if (!child->gameObject().isDestroying()) out.push_back(&child->gameObject());
    }
    return out;
}

void ChatUI::ClearMessageHistory() {
    for (GameObject* entry : Entries()) Destroy(entry);
    ScrollTo(1.0f);
}

void ChatUI::OnLiveChatButtonClickedHandler() {
    if (chatContainerGObj) ShowWindow(!chatContainerGObj->activeSelf());
}

void ChatUI::OnMinimizeButtonClickedHandler() { ShowWindow(false); }

void ChatUI::OnSendButtonClickedHandler() {
    if (!messageIField || messageIField->text().empty()) return;
    if (VantorChatManager* const chat = VantorChatManager::Instance()) {
        chat->SendMessageToChannel(chat->CurrentChannelName(), messageIField->text());
    }
    messageIField->SetText("");
}

// Entries go by the sender's user id (whose colour, whose message) and show its display name.
void ChatUI::AddChannelMessageEntry(const std::string& p_user, const std::string& p_message) {
    const VantorChatManager* const chat = VantorChatManager::Instance();
    const bool mine = chat && p_user == chat->CurrentUserId();
    AddEntry(chat ? chat->DisplayNameOf(p_user) : p_user, p_message, mine ? myMessagesColor : othersMessagesColor);
}

void ChatUI::AddPrivateMessageEntry(const std::string& p_user, const std::string& p_message) {
    const VantorChatManager* const chat = VantorChatManager::Instance();
    const bool mine = chat && p_user == chat->CurrentUserId();
    AddEntry(chat ? chat->DisplayNameOf(p_user) : p_user, p_message, mine ? myMessagesColor : privateMessageColor);
}

void ChatUI::AddEntry(const std::string& user, const std::string& message, const Rgba& color) {
    if (!messageEntryPrefab || !messagesContainerSRect || !messagesContainerSRect->content) return;
    const Ref<GameObject> clone = Instantiate(*messageEntryPrefab, &messagesContainerSRect->content->transform());
    if (!clone) return;
    GameObject& entry = *clone;
    entry.SetActive(true);
    // Names and messages are other players' words: never read as markup.
    for (const auto& [childName, text] : {std::pair{"UsernameText", &user}, std::pair{"MessageText", &message}}) {
        if (Text* label = LabelIn(entry, childName)) {
            label->SetPlainText(*text);
            label->color = color;
        }
    }
    if (const Text* shown = LabelIn(entry, "MessageText")) FitEntryHeight(entry, *shown);
}

void ChatUI::SetButtonUsable(const bool usable) {
    if (liveChatButton) liveChatButton->interactable = usable;
}

void ChatUI::ShowWindow(const bool shown) {
    if (chatContainerGObj) chatContainerGObj->SetActive(shown);
}

// The newest entry is the lowest in the list: an arrival brings the bottom end into view, and older
// lines scroll up out of it.
void ChatUI::ScrollToNewest() { ScrollTo(0.0f); }

void ChatUI::ScrollTo(const float position) {
    if (messagesContainerSRect) messagesContainerSRect->SetVerticalNormalizedPosition(position);
}

}  // namespace sa
